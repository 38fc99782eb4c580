#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace carpet {

// Where a writer's bytes go, in order; false, with the reason, once they could not be
// written. Every writer of every format takes one: PNG, SVG, PDF and text alike.
using ByteSink = std::function<bool(std::string_view bytes, std::string* err)>;

}  // namespace carpet
