/*
 * Turns PNG files into values a test can compare: raw bytes from disk, then either decoded pixels
 * or the palette's colours. The functions share no state and report failure by an empty result,
 * not an error. The decoder goes through COM, so the calling thread must have COM initialised
 * first; the palette reader works on the bytes alone.
 */
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "carpet/raster_canvas.hpp"

namespace win32_test {

// Pixels of a PNG, decoded by the system's codecs; empty when it cannot be read.
inline std::vector<carpet::Pixel> DecodePng(const std::string& png) {
    IWICImagingFactory* factory = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    std::vector<carpet::Pixel> pixels;
    UINT width = 0, height = 0;
    // Each step needs the object made by the one before, so the && chain stops at the first
    // failure and leaves the later pointers null.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(
            stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                         static_cast<DWORD>(png.size()))) &&
        SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand,
                                                   &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&width, &height)) &&
        SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                        nullptr, 0, WICBitmapPaletteTypeCustom))) {
        pixels.resize(static_cast<std::size_t>(width) * height);
        if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                         reinterpret_cast<BYTE*>(pixels.data())))) {
            pixels.clear();
        }
        // The format's fourth byte carries no colour and may hold anything; clearing it leaves
        // 0x00RRGGBB, which compares equal by colour alone.
        for (carpet::Pixel& p : pixels) {
            p &= 0x00FFFFFFu;
        }
    }
    // Runs on success and failure alike, users before what they use; the stream reads png's own
    // memory, so it is let go before returning.
    for (IUnknown* object :
         std::initializer_list<IUnknown*>{converter, frame, decoder, stream, factory}) {
        if (object != nullptr) {
            object->Release();
        }
    }
    return pixels;
}

// The colours of a PNG's palette (its PLTE chunk), in index order; empty when it has none.
inline std::vector<carpet::Pixel> PaletteOf(const std::string& png) {
    std::vector<carpet::Pixel> colours;
    const std::size_t at = png.find("PLTE");
    // The four length bytes stand before the chunk's name, so a match nearer the start has none to
    // read.
    if (at == std::string::npos || at < 4) {
        return colours;
    }
    // Through unsigned char, as a signed 0xFF would widen to 0xFFFFFFFF and spoil the shifts.
    const auto byte = [&png](std::size_t i) {
        return static_cast<carpet::Pixel>(static_cast<unsigned char>(png[i]));
    };
    // Big-endian: 00 00 00 06 gives 6, two colours of three bytes.
    const std::size_t length =
        byte(at - 4) << 24 | byte(at - 3) << 16 | byte(at - 2) << 8 | byte(at - 1);
    // Only whole triples inside both the chunk and the string are read, so a cut-off file yields
    // fewer colours.
    for (std::size_t i = at + 4; i + 3 <= at + 4 + length && i + 3 <= png.size(); i += 3) {
        colours.push_back(carpet::Rgb(byte(i), byte(i + 1), byte(i + 2)));
    }
    return colours;
}

// A file's bytes; empty when it cannot be read.
inline std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    // Binary mode, since text mode would alter line endings in the picture's bytes.
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) {
        return bytes;
    }
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
        // Appended by count, so zero bytes are kept and a short last block adds only what was
        // read.
        bytes.append(block, n);
    }
    std::fclose(file);
    return bytes;
}

}  // namespace win32_test
