#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <cstdint>
#include <optional>

#include "picture_export.hpp"

// Asks the size, depth and type of an exported picture: a number field with arrows for
// the size, one for the depth whose lowest value is "Auto", and the type. It starts with
// what was last chosen, in this run or an earlier one (the settings file keeps it); 4,096
// pixels, depth auto and PNG at first.
class ExportDialog final : public QDialog {
  public:
    explicit ExportDialog(QWidget* parent);

    QSpinBox* const Size;
    QSpinBox* const Depth;
    QComboBox* const Type;
    QDialogButtonBox* const Buttons;

    std::int32_t ChosenSize() const;
    // None for auto.
    std::optional<std::int32_t> ChosenDepth() const;
    picture_export::Type ChosenType() const;

    void accept() override;
};
