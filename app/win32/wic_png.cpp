/*
 * Prepares a WIC encoder that writes an indexed PNG to a caller's stream, stopping before any rows
 * are written. CoCreateInstance is looked up in ole32.dll through one shared loader, which can be
 * run ahead of time. Each COM result passes through one check that turns a failure into text
 * naming the step.
 */
#include "wic_png.hpp"

#include <vector>

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"

namespace {

using carpet::texts::Text;
using CreateInstance = decltype(::CoCreateInstance);
forms::SystemFunction<CreateInstance> create_instance{L"ole32.dll", "CoCreateInstance"};

}  // namespace

bool LoadPngEncoder(std::string* err) {
    CreateInstance* unused = nullptr;
    return create_instance.Load(&unused, err);
}

// True means failure, so calls chained with || stop at the first one that fails and err describes
// that step.
bool EncoderFailed(HRESULT result, carpet::texts::Text step, std::string* err) {
    if (SUCCEEDED(result)) {
        return false;
    }
    *err = carpet::texts::Format(Text::kEncoderFailed,
                                 {{"step", carpet::texts::Get(step)},
                                  {"reason", forms::SystemErrorText(static_cast<DWORD>(result))}});
    return true;
}

bool StartPalettePng(IStream* stream, UINT width, UINT height,
                     std::span<const carpet::Pixel> colours, PalettePngEncoder* png,
                     std::string* err) {
    CreateInstance* co_create_instance = nullptr;
    if (!create_instance.Load(&co_create_instance, err)) {
        return false;
    }
    const WICPixelFormatGUID wanted =
        colours.size() <= 2 ? GUID_WICPixelFormat1bppIndexed : GUID_WICPixelFormat2bppIndexed;
    // SetPixelFormat overwrites its argument with the format the encoder will really use, so a
    // copy goes in and wanted stays intact for the comparison below.
    WICPixelFormatGUID format = wanted;
    // The order matters: the frame must be initialised before its size, format and palette are
    // set. COM must already be initialised for the factory to be created.
    if (EncoderFailed(co_create_instance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory,
                                         reinterpret_cast<void**>(png->factory.out())),
                      Text::kEncoderStepFactory, err) ||
        EncoderFailed(
            png->factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, png->encoder.out()),
            Text::kEncoderStepEncoder, err) ||
        EncoderFailed(png->encoder->Initialize(stream, WICBitmapEncoderNoCache),
                      Text::kEncoderStepStart, err) ||
        EncoderFailed(png->encoder->CreateNewFrame(png->frame.out(), nullptr),
                      Text::kEncoderStepFrame, err) ||
        EncoderFailed(png->frame->Initialize(nullptr), Text::kEncoderStepFrame, err) ||
        EncoderFailed(png->frame->SetSize(width, height), Text::kEncoderStepSize, err) ||
        EncoderFailed(png->frame->SetPixelFormat(&format), Text::kEncoderStepPixelFormat, err)) {
        return false;
    }
    // A substituted format is reported as success by the call itself, so only this comparison
    // catches it.
    if (format != wanted) {
        *err = std::string(carpet::texts::Get(Text::kNoPaletteEncoder));
        return false;
    }
    std::vector<WICColor> opaque;
    for (const carpet::Pixel colour : colours) {
        // WICColor carries alpha in its top byte: 0x00336699 becomes 0xFF336699, fully opaque.
        opaque.push_back(0xFF000000u | colour);
    }
    // Palette order follows colours, so a pixel value of 0 in the rows means the first colour.
    return !EncoderFailed(png->factory->CreatePalette(png->palette.out()),
                          Text::kEncoderStepPalette, err) &&
           !EncoderFailed(
               png->palette->InitializeCustom(opaque.data(), static_cast<UINT>(opaque.size())),
               Text::kEncoderStepPalette, err) &&
           !EncoderFailed(png->frame->SetPalette(png->palette.get()), Text::kEncoderStepPalette,
                          err);
}
