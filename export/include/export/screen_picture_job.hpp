#pragma once

#include <string>
#include <string_view>

#include "carpet/byte_sink.hpp"
#include "carpet/screen_picture.hpp"
#include "export/write_job.hpp"

// The desktop background's PNG for the programs that write files themselves, through the
// poster's writer on every core.
namespace carpet::exporting {

// False, with the reason, when a write fails.
bool WriteScreenPicture(const ScreenPicture& picture, std::string_view program,
                        const WriteOptions& options, const ByteSink& sink, std::string* err);

}  // namespace carpet::exporting
