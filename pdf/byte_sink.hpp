#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace render {

// Where a writer's bytes go, in order; false, with the reason, once they could not be
// written.
using ByteSink = std::function<bool(std::string_view bytes, std::string* err)>;

}  // namespace render
