#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <array>

#include "announcer.hpp"
#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/pattern_editor.hpp"

// "Edit pattern…": a 3 x 3 grid of toggles for the pattern's cells, a live preview of its
// carpet and its nine neighbours, each a button that makes it the pattern being edited.
// Arrows move between the cells (stopping at the edge), Space toggles one, Enter is OK and
// Escape Cancel. The grid is one stop of the Tab order, at the cell last focused.
class PatternDialog final : public QDialog {
  public:
    PatternDialog(const carpet::Pattern& start, QWidget* parent);

    // In the pattern's order, row by row from the top.
    std::array<QPushButton*, carpet::Pattern::kCells> Cells;
    std::array<QPushButton*, carpet::PatternEditor::kNeighbours> Neighbours;
    QLabel* const Preview;
    QDialogButtonBox* const Buttons;
    // Tells screen readers of a cell switched and of a neighbour taken.
    TAnnouncer* const Announcer;

    const carpet::PatternEditor& Editor() const { return editor_; }
    // What OK shows: the pattern and no tick count.
    carpet::NamedCarpet Chosen() const { return editor_.Chosen(); }

    // The preview's side in pixels, and a neighbour's.
    static constexpr int kPreviewSize = 162;
    static constexpr int kNeighbourSize = 54;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The buttons, names and pictures from the editor's pattern and focus.
    void Show();
    void FocusCell();

    carpet::PatternEditor editor_;
    QLabel* const cells_label_;
};
