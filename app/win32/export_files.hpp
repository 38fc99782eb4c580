#pragma once

#include <string>

#include "carpet/export_job.hpp"

// The export's file in the Windows program: the core's checked job written through the
// export's writers (a PNG through zlib on every core, an SVG square by square) into a file
// written whole or not at all. Runs on a thread of its own while the window goes on.

// Writes the job to path; false with the reason, or with an empty one when progress was
// cancelled: then no file is left, nor a temporary one.
bool ExportPicture(const std::wstring& path, const carpet::exporting::Job& job,
                   carpet::exporting::Progress* progress, std::string* err);
