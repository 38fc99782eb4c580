#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "carpet/named_carpet.hpp"
#include "carpet/picture.hpp"

// The carpet as a picture of its own size written to a file, PNG or SVG, in bounded
// memory: a PNG band by band through the system's encoder, black and white one bit a
// pixel, with the recipe's text ahead of the image data; an SVG square by square, the recipe at the
// front. Runs on a thread of its own while the window goes on; written whole or not at all.

// More squares than this make an SVG too large to be of use, as carpet-render judges.
inline constexpr std::uint64_t kMaxSvgSquares = 50'000'000;

struct ExportJob {
    // With its size and a depth (auto already worked out).
    carpet::NamedCarpet carpet;
    carpet::picture::FileType type = carpet::picture::FileType::kPng;
    // The program named in the recipe's Software entry.
    std::string program;
};

// What the window and the thread share while it runs: how far it has come, of how much,
// and whether to stop.
struct ExportProgress {
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{1};
    std::atomic<bool> cancel{false};
};

// "carpet-<pattern>-<size>.png" (or .svg).
std::wstring ExportFileName(const ExportJob& job);

// Loads what an export calls, on the window's thread, before the first one starts.
bool PrepareExport(std::string* err);

// Writes the picture to path; false with the reason, or with cancelled set when
// progress->cancel stopped it: then no file is left, nor a temporary one.
bool ExportPicture(const std::wstring& path, const ExportJob& job, ExportProgress* progress,
                   bool* cancelled, std::string* err);
