#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/raster_canvas.hpp"

namespace carpet {

// What the "Edit pattern…" dialog of every face holds: the pattern being edited, its 3 x 3
// grid of toggles with one of them holding the keyboard focus, the nine neighbours (the
// patterns one cell away), the names a screen reader says, a preview, and the carpet OK
// shows. Faces draw and route input; the behaviour lives here, the same everywhere.
class PatternEditor {
  public:
    // Rows and columns count from 1, as Pattern's do.
    struct Cell {
        int row = 1;
        int column = 1;
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    // The keys that move the focus. As in a grid of toggle buttons, the focus stops at the
    // grid's edge: it does not wrap to the other side or into the next row.
    enum class Move {
        kUp,
        kDown,
        kLeft,
        kRight,
        kRowStart,  // Home
        kRowEnd,    // End
    };

    static constexpr int kNeighbours = carpet::Pattern::kCells;

    // Starts from the pattern on screen (all off before the first carpet), the focus on
    // the top left cell.
    explicit PatternEditor(const carpet::Pattern& start = {});

    const carpet::Pattern& Pattern() const { return pattern_; }
    // A neighbour chosen, or any other pattern: the one being edited from now on. The
    // focus stays where it is.
    void SetPattern(const carpet::Pattern& pattern) { pattern_ = pattern; }

    // Switches a cell on or off; a cell outside the grid changes nothing.
    void Toggle(Cell cell);
    // Space: the focused cell.
    void ToggleFocused() { Toggle(focus_); }

    Cell Focus() const { return focus_; }
    // A cell clicked takes the focus; one outside the grid changes nothing.
    void SetFocus(Cell cell);
    // False, and the focus unmoved, at the edge the key points past.
    bool MoveFocus(Move move);

    // The pattern with one cell switched, for the cells in Pattern's order (row by row
    // from the top): index 0 to kNeighbours - 1.
    carpet::Pattern Neighbour(int index) const;
    std::array<carpet::Pattern, kNeighbours> Neighbours() const;
    // The cell neighbour index differs in.
    static Cell NeighbourCell(int index);

    // A cell as a screen reader says it, in the language set: "row 2, column 3, on".
    std::string CellName(Cell cell) const;
    // A neighbour as a screen reader says it: the cell it switches and how, then the
    // carpet's description (recipe::Description).
    std::string NeighbourName(int index) const;
    // The preview's description: the carpet being edited.
    std::string Description() const;

    // The carpet being edited as a picture of size x size pixels, depth auto, as
    // DrawSizedPicture draws it (so a preview matches carpet-render --size). Also for a
    // neighbour's button: Preview(Neighbour(i), size).
    RasterCanvas Preview(std::int32_t size) const { return Preview(pattern_, size); }
    static RasterCanvas Preview(const carpet::Pattern& pattern, std::int32_t size);

    // What OK shows, for PressState::Show: the pattern and no tick count, so that the
    // recipe and the link name the pattern alone and the random source stays untouched.
    NamedCarpet Chosen() const { return NamedCarpet{pattern_, std::nullopt}; }

  private:
    carpet::Pattern pattern_;
    Cell focus_;
};

}  // namespace carpet
