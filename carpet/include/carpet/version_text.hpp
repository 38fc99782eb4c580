#pragma once

#include <string>
#include <string_view>

namespace carpet {

// What --version prints, as GNU programs print it: the program and its version, the
// copyright, the licence and that there is no warranty, each line ending in a newline.
std::string VersionText(std::string_view program);

}  // namespace carpet
