/*
 * Keeps a pattern being edited and the focused cell, and describes and draws what the editor
 * shows. Toggle and the focus methods change that state and ignore cells outside the grid; the
 * neighbours, patterns that differ from the current one in a single cell, are worked out afresh
 * from it at each call. A list of neighbours taken earlier is therefore out of date after a
 * Toggle.
 */
#include "carpet/pattern_editor.hpp"

#include <cstddef>

#include "carpet/recipe.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"

namespace carpet {

namespace {

// Rows and columns count from 1 to kSide, not from 0; this is the guard before a caller's cell is
// used to index the pattern.
bool InGrid(PatternEditor::Cell cell) {
    return cell.row >= 1 && cell.row <= Pattern::kSide && cell.column >= 1 &&
           cell.column <= Pattern::kSide;
}

}  // namespace

PatternEditor::PatternEditor(const carpet::Pattern& start) : pattern_(start) {}

void PatternEditor::Toggle(Cell cell) {
    if (InGrid(cell)) {
        pattern_(cell.row, cell.column) = !pattern_(cell.row, cell.column);
    }
}

void PatternEditor::SetFocus(Cell cell) {
    if (InGrid(cell)) {
        focus_ = cell;
    }
}

// Moves a copy and keeps it only if it is still in the grid, so the focus stops at an edge and
// doesn't wrap. False means that the focus stayed, as with kRowStart in column 1.
bool PatternEditor::MoveFocus(Move move) {
    Cell moved = focus_;
    switch (move) {
        case Move::kUp:
            --moved.row;
            break;
        case Move::kDown:
            ++moved.row;
            break;
        case Move::kLeft:
            --moved.column;
            break;
        case Move::kRight:
            ++moved.column;
            break;
        case Move::kRowStart:
            moved.column = 1;
            break;
        case Move::kRowEnd:
            moved.column = Pattern::kSide;
            break;
    }
    if (!InGrid(moved) || moved == focus_) {
        return false;
    }
    focus_ = moved;
    return true;
}

// Indices run along the rows: 0 is row 1, column 1, and kSide is row 2, column 1. The index is not
// checked here, so callers test it before they use the cell.
PatternEditor::Cell PatternEditor::NeighbourCell(int index) {
    return Cell{index / Pattern::kSide + 1, index % Pattern::kSide + 1};
}

// An index out of range gives the current pattern unchanged.
carpet::Pattern PatternEditor::Neighbour(int index) const {
    carpet::Pattern neighbour = pattern_;
    const Cell cell = NeighbourCell(index);
    if (index >= 0 && index < kNeighbours) {
        neighbour(cell.row, cell.column) = !neighbour(cell.row, cell.column);
    }
    return neighbour;
}

// The place in the array is the index that Neighbour and NeighbourName take.
std::array<carpet::Pattern, PatternEditor::kNeighbours> PatternEditor::Neighbours() const {
    std::array<carpet::Pattern, kNeighbours> neighbours;
    for (int index = 0; index < kNeighbours; ++index) {
        neighbours[static_cast<std::size_t>(index)] = Neighbour(index);
    }
    return neighbours;
}

// The empty name for a cell outside the grid also keeps the pattern from being read out of range.
std::string PatternEditor::CellName(Cell cell) const {
    if (!InGrid(cell)) {
        return {};
    }
    return texts::Format(
        texts::Text::kEditorCellName,
        {{"row", std::to_string(cell.row)},
         {"column", std::to_string(cell.column)},
         {"state", texts::Get(pattern_(cell.row, cell.column) ? texts::Text::kCellOn
                                                              : texts::Text::kCellOff)}});
}

std::string PatternEditor::NeighbourName(int index) const {
    if (index < 0 || index >= kNeighbours) {
        return {};
    }
    const Cell cell = NeighbourCell(index);
    const carpet::Pattern neighbour = Neighbour(index);
    // The state is read from the neighbour, after the flip, so a cell that is off now is named as
    // switched on.
    const std::string change =
        texts::Format(neighbour(cell.row, cell.column) ? texts::Text::kEditorSwitchedOn
                                                       : texts::Text::kEditorSwitchedOff,
                      {{"row", std::to_string(cell.row)}, {"column", std::to_string(cell.column)}});
    return texts::Format(texts::Text::kEditorNeighbourName,
                         {{"change", change}, {"description", recipe::Description(neighbour)}});
}

std::string PatternEditor::Description() const {
    return recipe::Description(pattern_);
}

// A negative size gives an empty canvas, and one below kMinPictureSize a blank white one, as the
// drawing is skipped. The depth is AutoDepth's for that size.
RasterCanvas PatternEditor::Preview(const carpet::Pattern& pattern, std::int32_t size) {
    const int side = size > 0 ? size : 0;
    RasterCanvas canvas(kWhite, side, side);
    if (size >= kMinPictureSize) {
        DrawSizedPicture(canvas, pattern, size, AutoDepth(size));
    }
    return canvas;
}

}  // namespace carpet
