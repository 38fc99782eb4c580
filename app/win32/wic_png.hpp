#pragma once

#include <objbase.h>
#include <wincodec.h>

#include <array>
#include <string>

#include "carpet/raster_canvas.hpp"

// The system's PNG encoder (WIC) set up for a picture of the window's three colours, two
// bits a pixel: what the window's picture and an export both write through.

// Releases a COM interface when it goes.
template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    ~ComPtr() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T* operator->() const { return pointer_; }
    T* get() const { return pointer_; }
    T** out() { return &pointer_; }

  private:
    T* pointer_ = nullptr;
};

// True, with the reason naming the step, when the encoder failed at it.
bool EncoderFailed(HRESULT result, const char* step, std::string* err);

// Loads what the encoder is created with, on the window's thread.
bool LoadPngEncoder(std::string* err);

// An encoder writing to a stream, its one frame sized and given the palette; the pixels
// and the commits are the caller's.
struct PalettePngEncoder {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IWICPalette> palette;
};
bool StartPalettePng(IStream* stream, UINT width, UINT height,
                     const std::array<carpet::Pixel, 3>& colours, PalettePngEncoder* png,
                     std::string* err);
