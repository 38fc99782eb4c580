/*
 * Sets up WIC to write a three-colour PNG at two bits a pixel. StartPalettePng takes the encoder
 * as far as its palette, and EncoderFailed turns each step's HRESULT into a flag and a message, so
 * steps can be chained with || and stop at the first failure.
 */
#include "wic_png.hpp"

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"

namespace {

using carpet::texts::Text;
using CreateInstance = decltype(::CoCreateInstance);
forms::SystemFunction<CreateInstance> create_instance{L"ole32.dll", "CoCreateInstance"};

}  // namespace

bool EncoderFailed(HRESULT result, const char* step, std::string* err) {
    if (SUCCEEDED(result)) {
        return false;
    }
    *err = carpet::texts::Format(
        Text::kEncoderFailed,
        {{"step", step}, {"reason", forms::SystemErrorText(static_cast<DWORD>(result))}});
    return true;
}

// Drops the pointer: the result only tells whether the function can be had, before a picture is
// needed.
bool LoadPngEncoder(std::string* err) {
    CreateInstance* create = nullptr;
    return create_instance.Load(&create, err);
}

bool StartPalettePng(IStream* stream, UINT width, UINT height,
                     const std::array<carpet::Pixel, 3>& colours, PalettePngEncoder* png,
                     std::string* err) {
    CreateInstance* co_create_instance = nullptr;
    if (!create_instance.Load(&co_create_instance, err)) {
        return false;
    }
    WICColor palette_colours[3];
    for (std::size_t i = 0; i < 3; ++i) {
        // WICColor carries alpha in its top byte, so 0x123456 becomes the opaque 0xFF123456. A
        // colour's place in the array is its index in the pixels.
        palette_colours[i] = 0xFF000000u | colours[i];
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat2bppIndexed;
    if (EncoderFailed(co_create_instance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory,
                                         reinterpret_cast<void**>(png->factory.out())),
                      "factory", err) ||
        EncoderFailed(
            png->factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, png->encoder.out()),
            "encoder", err) ||
        EncoderFailed(png->encoder->Initialize(stream, WICBitmapEncoderNoCache), "start", err) ||
        EncoderFailed(png->encoder->CreateNewFrame(png->frame.out(), nullptr), "frame", err) ||
        EncoderFailed(png->frame->Initialize(nullptr), "frame", err) ||
        EncoderFailed(png->frame->SetSize(width, height), "size", err) ||
        EncoderFailed(png->frame->SetPixelFormat(&format), "pixel format", err)) {
        return false;
    }
    // SetPixelFormat succeeds even when it puts another format in place of the one asked for, and
    // writes that back. Two-bit rows would then be misread, so it counts as a failure.
    if (format != GUID_WICPixelFormat2bppIndexed) {
        *err = std::string(carpet::texts::Get(Text::kNoPaletteEncoder));
        return false;
    }
    return !EncoderFailed(png->factory->CreatePalette(png->palette.out()), "palette", err) &&
           !EncoderFailed(png->palette->InitializeCustom(palette_colours, 3), "palette", err) &&
           !EncoderFailed(png->frame->SetPalette(png->palette.get()), "palette", err);
}
