#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "carpet/byte_sink.hpp"
#include "carpet/export_job.hpp"
#include "carpet/file_type.hpp"

// The writer of every file type an export makes, for the programs that write files
// themselves: the PNG and the PDF through zlib on every core, and the SVG. The page, which
// deflates in its own workers, takes the same pieces from the core.
namespace carpet::exporting {

struct WriteOptions {
    // Threads that draw and deflate a PNG or a PDF; 0 for every core the process may use.
    int jobs = 0;
    // A PDF page's pixels an inch.
    std::int32_t dpi = 300;
};

// Writes the checked job to the sink, its recipe naming program, telling progress (which
// may be null) how far it has come. False, with the reason, when a write fails, or with an
// empty reason when progress was cancelled.
bool Write(const Job& job, std::string_view program, const WriteOptions& options,
           const ByteSink& sink, Progress* progress, std::string* err);

}  // namespace carpet::exporting
