#include "carpet/version_text.hpp"

#include "carpet/recipe.hpp"
#include "carpet/texts.hpp"

namespace carpet {

std::string VersionText(std::string_view program) {
    return recipe::Software(program) + "\n" + std::string(texts::CopyrightLine()) + "\n" +
           texts::Format(texts::Text::kRenderLicenceNotice,
                         {{"licence", "https://opensource.org/licenses/MIT"}}) +
           "\n";
}

}  // namespace carpet
