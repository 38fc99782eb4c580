/*
 * Plans a picture of a given width and height with the carpet as a centred square, and supplies
 * its file name and recipe. No pixels are drawn here.
 */
#include "carpet/screen_picture.hpp"

#include <algorithm>

#include "carpet/export_job.hpp"
#include "carpet/sized_picture.hpp"

namespace carpet {

// The shorter side becomes the carpet's size, and both sides must be in range. For 1920 by 1080
// the square is 1080 wide and starts at (420, 0); an odd difference leaves the extra pixel on the
// right or bottom. On refusal picture is untouched.
bool MakeScreenPicture(const NamedCarpet& shown, std::int32_t width, std::int32_t height,
                       ScreenPicture* picture, std::string* err) {
    const std::int32_t side = std::min(width, height);
    if (!exporting::SizeInRange(side) || !exporting::SizeInRange(std::max(width, height))) {
        *err = exporting::SizeRefusal();
        return false;
    }
    ScreenPicture made;
    made.carpet = shown;
    made.carpet.size = side;
    made.carpet.depth = AutoDepth(side);
    made.frame = {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                  static_cast<std::uint32_t>((width - side) / 2),
                  static_cast<std::uint32_t>((height - side) / 2)};
    const Colours colours = shown.ColoursOrDefault();
    made.colours = {colours.outline, colours.fill};
    *picture = made;
    return true;
}

// The name carries the whole frame's dimensions, not the square's size.
std::string ScreenPictureFileName(const ScreenPicture& picture) {
    return "carpet-wallpaper-" + picture.carpet.pattern.ToBits() + "-" +
           std::to_string(picture.frame.width) + "x" + std::to_string(picture.frame.height) +
           ".png";
}

recipe::Entries ScreenPictureRecipe(const ScreenPicture& picture, std::string_view program) {
    return recipe::Describe(picture.carpet, recipe::Software(program));
}

}  // namespace carpet
