#pragma once

namespace render {

// What carpet-render writes.
enum class Format { kPng, kSvg, kPdf, kRects, kPattern };

// Bytes for programs rather than lines for people: never sent to a terminal unasked.
constexpr bool IsBinary(Format format) {
    return format == Format::kPng || format == Format::kPdf;
}

}  // namespace render
