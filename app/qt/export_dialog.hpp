#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSpinBox>
#include <cstdint>
#include <optional>

#include "carpet/colours.hpp"
#include "carpet/remembered.hpp"
#include "colour_buttons.hpp"
#include "picture_export.hpp"

// Asks the size, depth, type and colours of an exported picture: a number field with
// arrows for the size, one for the depth whose lowest value is "Auto", the type, and a
// button for each colour, showing it, which opens the colour chooser, with one that swaps
// them. It starts with what was last chosen, in this run or an earlier one (the settings
// file keeps it); 4,096 pixels, depth auto, PNG, black on white at first. The colours of
// the carpet on screen, where it names any, come before the ones last chosen, in an
// export or a print.
class ExportDialog final : public QDialog {
  public:
    ExportDialog(QWidget* parent, const std::optional<carpet::Colours>& shown_colours);

    // In the order the focus goes through them.
    QSpinBox* const Size;
    QSpinBox* const Depth;
    QComboBox* const Type;
    ColourButtons* const ColourRow;
    QPushButton* const Outline;
    QPushButton* const Fill;
    QPushButton* const Swap;
    QDialogButtonBox* const Buttons;

    std::int32_t ChosenSize() const;
    // None for auto.
    std::optional<std::int32_t> ChosenDepth() const;
    picture_export::Type ChosenType() const;
    const carpet::Colours& ChosenColours() const { return ColourRow->Chosen(); }

    void accept() override;

    // What the dialog starts with: what an export or a print chose last, in this run or
    // an earlier one.
    static carpet::RememberedExport LastChoice();
    // Keeps a choice for the next dialog: in the settings file, or for this run where
    // the file cannot keep it.
    static void KeepChoice(const carpet::RememberedExport& chosen);
};
