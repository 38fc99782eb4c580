/*
 * Builds the dialog's widgets once and keeps them in step with one PatternEditor, which holds the
 * pattern being edited and the focused cell. A click, a key or a change of focus updates the
 * editor first, and Show() then rewrites buttons, names, pictures and focus policies from it, so
 * no widget holds state of its own that counts. Both button arrays share one index order, which
 * the event filter and IndexOf() rely on to get from a button to its cell and back.
 */
#include "pattern_dialog.hpp"

#include <QAccessible>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "carpet/texts.hpp"
#include "picture_files.hpp"
#include "shown_text.hpp"

namespace {

using carpet::PatternEditor;
using carpet::texts::Text;

constexpr int kCellSize = 48;

QString Utf8(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Rows and columns count from 1: row 2, column 3 gives (2 - 1) * 3 + (3 - 1) = 5. The result must
// match the order of PatternEditor::NeighbourCell(), by which the buttons were stored.
std::size_t IndexOf(PatternEditor::Cell cell) {
    return static_cast<std::size_t>((cell.row - 1) * carpet::Pattern::kSide + (cell.column - 1));
}

// A cell as the carpet shows it: filled black when on, an outlined white square when off.
QIcon CellIcon(bool on) {
    QPixmap pixmap(kCellSize / 2, kCellSize / 2);
    pixmap.fill(on ? Qt::black : Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // A one-pixel pen draws a rectangle one pixel wider and higher than asked, so a 24-pixel
    // square needs 23 for its right and bottom lines to stay inside.
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

QPixmap CarpetPixmap(const carpet::Pattern& pattern, int size) {
    return QPixmap::fromImage(picture_files::ToImage(PatternEditor::Preview(pattern, size)));
}

}  // namespace

// The arrays start as null pointers and are filled by the loop below. Show() and FocusCell()
// dereference them, and so may run only after it.
PatternDialog::PatternDialog(const carpet::Pattern& start, QWidget* parent)
    : QDialog(parent),
      Cells{},
      Neighbours{},
      Preview(new QLabel(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      Announcer(new TAnnouncer(this)),
      editor_(start),
      cells_label_(new QLabel(Tr(Text::kEditorCellsLabel), this)) {
    setWindowTitle(Tr(Text::kEditorTitle));
    // The labels name the two grids, not one button in each: a screen reader reads each
    // button by its own name. A grid's label key reaches its proxy, the cell focused last.
    auto* cells_box = new QWidget(this);
    auto* neighbours_box = new QWidget(this);
    // The ampersand marks the label's shortcut letter and would otherwise be part of the spoken
    // name.
    cells_box->setAccessibleName(Tr(Text::kEditorCellsLabel).remove(QLatin1Char('&')));
    neighbours_box->setAccessibleName(Tr(Text::kEditorNeighboursLabel).remove(QLatin1Char('&')));
    cells_label_->setBuddy(cells_box);
    // A label's key focuses only a widget that takes the focus; kept out of the Tab order.
    cells_box->setFocusPolicy(Qt::ClickFocus);
    // Set while the box has no focus proxy yet: Qt hands a policy set later on to the proxy, here
    // a button.
    neighbours_box->setFocusPolicy(Qt::ClickFocus);
    auto* cells = new QGridLayout(cells_box);
    auto* neighbours = new QGridLayout(neighbours_box);
    cells->setContentsMargins(0, 0, 0, 0);
    neighbours->setContentsMargins(0, 0, 0, 0);
    // One pass makes the cell and the neighbour of the same index and puts both at the same place
    // in their grids.
    for (int index = 0; index < carpet::Pattern::kCells; ++index) {
        const PatternEditor::Cell cell = PatternEditor::NeighbourCell(index);
        auto* toggle = new QPushButton(cells_box);
        toggle->setCheckable(true);
        // Enter is OK wherever the focus is, not a press of the button focused.
        toggle->setAutoDefault(false);
        toggle->setFixedSize(kCellSize, kCellSize);
        toggle->setIconSize(QSize(kCellSize / 2, kCellSize / 2));
        // The filter sees the keys before the button does, which would give the arrows a meaning
        // of its own.
        toggle->installEventFilter(this);
        // Connected to clicked, not toggled: Show() calls setChecked(), which emits toggled and
        // would run this again.
        connect(toggle, &QPushButton::clicked, this, [this, cell] {
            editor_.Toggle(cell);
            editor_.SetFocus(cell);
            Show();
            Announcer->Announce(Utf8(editor_.CellName(cell)));
        });
        cells->addWidget(toggle, cell.row - 1, cell.column - 1);
        Cells[static_cast<std::size_t>(index)] = toggle;

        auto* neighbour = new QPushButton(neighbours_box);
        neighbour->setAutoDefault(false);
        neighbour->setIconSize(QSize(kNeighbourSize, kNeighbourSize));
        // Captures the index, not a pattern: the neighbours change with each edit, so the one
        // meant is worked out at the click.
        connect(neighbour, &QPushButton::clicked, this, [this, index] {
            editor_.SetPattern(editor_.Neighbour(index));
            Show();
            Announcer->Announce(Utf8(editor_.Description()));
        });
        neighbours->addWidget(neighbour, cell.row - 1, cell.column - 1);
        Neighbours[static_cast<std::size_t>(index)] = neighbour;
    }
    Preview->setFixedSize(kPreviewSize, kPreviewSize);
    Preview->setAccessibleName(Tr(Text::kEditorPreviewLabel));
    auto* neighbours_label = new QLabel(Tr(Text::kEditorNeighboursLabel), this);
    neighbours_label->setBuddy(neighbours_box);
    // Stays at the first neighbour, whereas the proxy of the cells' box is moved by Show().
    neighbours_box->setFocusProxy(Neighbours[0]);

    auto* pattern_column = new QVBoxLayout;
    pattern_column->addWidget(cells_label_);
    pattern_column->addWidget(cells_box);
    pattern_column->addStretch();
    auto* preview_column = new QVBoxLayout;
    preview_column->addWidget(new QLabel(Tr(Text::kEditorPreviewLabel), this));
    preview_column->addWidget(Preview);
    preview_column->addStretch();
    auto* neighbours_column = new QVBoxLayout;
    neighbours_column->addWidget(neighbours_label);
    neighbours_column->addWidget(neighbours_box);
    auto* row = new QHBoxLayout;
    row->addLayout(pattern_column);
    row->addLayout(preview_column);
    row->addLayout(neighbours_column);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Buttons->button(QDialogButtonBox::Ok)->setText(Tr(Text::kOkButton));
    Buttons->button(QDialogButtonBox::Cancel)->setText(Tr(Text::kCancelButton));
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // The grid, then the neighbours in cell order, then OK and Cancel.
    QWidget* previous = nullptr;
    // Links each widget to the one passed before it, so the calls must come in Tab order; the
    // first call only records its widget.
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr) {
            setTabOrder(previous, next);
        }
        previous = next;
    };
    for (QPushButton* toggle : Cells) {
        chain(toggle);
    }
    for (QPushButton* neighbour : Neighbours) {
        chain(neighbour);
    }
    chain(Buttons->button(QDialogButtonBox::Ok));
    chain(Buttons->button(QDialogButtonBox::Cancel));
    Show();
    FocusCell();
}

// Safe to call after any change of the editor, as it sets everything anew, including the nine
// neighbours' pictures. It changes policies and the proxy but does not move the keyboard focus;
// that is left to FocusCell().
void PatternDialog::Show() {
    const carpet::Pattern& pattern = editor_.Pattern();
    for (int index = 0; index < carpet::Pattern::kCells; ++index) {
        const PatternEditor::Cell cell = PatternEditor::NeighbourCell(index);
        QPushButton* toggle = Cells[static_cast<std::size_t>(index)];
        const bool on = pattern(cell.row, cell.column);
        toggle->setChecked(on);
        toggle->setIcon(CellIcon(on));
        toggle->setAccessibleName(Utf8(editor_.CellName(cell)));
        // One stop of the Tab order: the cell with the focus.
        toggle->setFocusPolicy(cell == editor_.Focus() ? Qt::StrongFocus : Qt::ClickFocus);

        QPushButton* neighbour = Neighbours[static_cast<std::size_t>(index)];
        neighbour->setIcon(CarpetPixmap(editor_.Neighbour(index), kNeighbourSize));
        const QString name = Utf8(editor_.NeighbourName(index));
        neighbour->setAccessibleName(name);
        neighbour->setToolTip(name);
    }
    // The label's buddy is the box around the cells, so the label's key leads to the cell focused
    // last.
    cells_label_->buddy()->setFocusProxy(Cells[IndexOf(editor_.Focus())]);
    Preview->setPixmap(CarpetPixmap(pattern, kPreviewSize));
    Preview->setAccessibleDescription(Utf8(editor_.Description()));
}

// The FocusIn this causes passes through eventFilter(), which finds the editor already at this
// cell and does nothing more.
void PatternDialog::FocusCell() {
    Cells[IndexOf(editor_.Focus())]->setFocus(Qt::OtherFocusReason);
}

bool PatternDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // A cell clicked or reached by Tab or its label's key holds the focus from now on.
        for (int index = 0; index < carpet::Pattern::kCells; ++index) {
            // Without the second test, each focus event would redraw every picture, even when the
            // window merely becomes active again.
            if (watched == Cells[static_cast<std::size_t>(index)] &&
                PatternEditor::NeighbourCell(index) != editor_.Focus()) {
                editor_.SetFocus(PatternEditor::NeighbourCell(index));
                Show();
            }
        }
        // The button still has to handle the event itself, to show that it has the focus.
        return false;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Arrows on the numeric keypad carry KeypadModifier and are accepted; with Shift, Ctrl or Alt
    // held, the key goes on to the button.
    if (key->modifiers() & ~Qt::KeypadModifier) {
        return false;
    }
    PatternEditor::Move move;
    switch (key->key()) {
        case Qt::Key_Up:
            move = PatternEditor::Move::kUp;
            break;
        case Qt::Key_Down:
            move = PatternEditor::Move::kDown;
            break;
        case Qt::Key_Left:
            move = PatternEditor::Move::kLeft;
            break;
        case Qt::Key_Right:
            move = PatternEditor::Move::kRight;
            break;
        case Qt::Key_Home:
            move = PatternEditor::Move::kRowStart;
            break;
        case Qt::Key_End:
            move = PatternEditor::Move::kRowEnd;
            break;
        default:
            // Space, Tab, Enter and Escape take this way and keep their usual effect.
            return false;
    }
    // At the edge the key does nothing, as in any grid of buttons.
    if (editor_.MoveFocus(move)) {
        // The new cell becomes the Tab stop first, then takes the focus.
        Show();
        FocusCell();
    }
    // Consumed even when nothing moved, or the button would move the focus by itself.
    return true;
}
