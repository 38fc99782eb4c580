#include "carpet/version_text.hpp"

#include "carpet/recipe.hpp"
#include "carpet/texts.hpp"

namespace carpet {

std::string VersionText(std::string_view program) {
    return recipe::Software(program) + "\n" + std::string(texts::CopyrightLine()) +
           "\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace carpet
