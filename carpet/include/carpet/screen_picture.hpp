#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "carpet/named_carpet.hpp"
#include "carpet/poster_png_rows.hpp"
#include "carpet/raster_canvas.hpp"
#include "carpet/recipe.hpp"

// The carpet on screen as a desktop background: a picture of the screen's pixels, the
// carpet's square as large as the screen's shorter side allows, centred, the rest of the
// screen the fill colour. Written as a poster's PNG in a frame of the screen's size.
namespace carpet {

struct ScreenPicture {
    // Its size is the square's side, its depth auto for that side.
    NamedCarpet carpet;
    // The screen's pixels, the square centred in them.
    PosterFrame frame;
    // The outline's colour, then the fill's, which also fills the screen round the square.
    std::array<Pixel, 2> colours = {kBlack, kWhite};
};

// The picture of the carpet for a screen of width x height pixels, in the colours given
// (black on white unless the program keeps colours of its own). False, with the reason,
// for a screen whose shorter side is no picture's size.
bool MakeScreenPicture(const NamedCarpet& shown, std::int32_t width, std::int32_t height,
                       ScreenPicture* picture, std::string* err);

// "carpet-wallpaper-<pattern>-<width>x<height>.png": one file a pattern and screen, so
// setting the same carpet again writes over its own picture and no other.
std::string ScreenPictureFileName(const ScreenPicture& picture);

// The entries its file records, naming the program that wrote it: the square's recipe.
recipe::Entries ScreenPictureRecipe(const ScreenPicture& picture, std::string_view program);

}  // namespace carpet
