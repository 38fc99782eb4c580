#pragma once

#include <wincodec.h>
#include <windows.h>

#include <span>
#include <string>

#include "carpet/raster_canvas.hpp"
#include "carpet/texts.hpp"

// The system's PNG encoder (WIC) set up for the carpet's palette images: two bits a pixel
// for the window's picture (its three colours), one for a poster (black and white).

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

// True, with the reason, when a step of the encoder failed.
bool EncoderFailed(HRESULT result, carpet::texts::Text step, std::string* err);

// Loads what the encoder needs from the system, as StartPalettePng would the first time:
// on the window's thread, before a worker thread starts one.
bool LoadPngEncoder(std::string* err);

// An encoder writing one frame to a stream.
struct PalettePngEncoder {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IWICPalette> palette;
};

// Sets png up to write a width × height image of these colours to stream, one bit a
// pixel for two colours, two for three or four: its frame then takes the rows
// (WritePixels) and both are committed. False, with the reason, where the system has no
// such encoder.
bool StartPalettePng(IStream* stream, UINT width, UINT height,
                     std::span<const carpet::Pixel> colours, PalettePngEncoder* png,
                     std::string* err);
