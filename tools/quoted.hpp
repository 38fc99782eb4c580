#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace render {

// An argument as a message quotes it: in single quotes, with the quote and the
// backslash escaped and every control character written as an escape, so that a message
// always stays one line and never reaches the terminal as a command.
std::string Quoted(std::string_view argument);
// A value refused, quoted so; one longer than a terminal's line shows is cut where a
// character begins, and the message says how much it shows. File names stay whole.
inline constexpr std::size_t kMostQuoted = 48;
std::string QuotedValue(std::string_view argument);

// Text for a terminal as it is, but with its control characters escaped as Quoted
// escapes them; quotes and backslashes stay, so escaped text passes unchanged.
std::string Escaped(std::string_view text);

}  // namespace render
