#include "export_dialog.hpp"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// What the last export of the run chose.
struct Chosen {
    int size = 4096;
    int depth = 0;  // auto
    int type = 0;   // PNG
};
Chosen& LastChosen() {
    static Chosen chosen;
    return chosen;
}

// The depth, whose lowest value is "Auto": the word is taken as typed in any case, in
// the language shown or in English.
class DepthBox final : public QSpinBox {
  public:
    explicit DepthBox(QWidget* parent) : QSpinBox(parent) {}

  protected:
    QValidator::State validate(QString& input, int& pos) const override {
        const QString typed = input.trimmed();
        if (IsAuto(typed)) {
            return QValidator::Acceptable;
        }
        for (const QString& word : Words()) {
            if (!typed.isEmpty() && word.startsWith(typed, Qt::CaseInsensitive)) {
                return QValidator::Intermediate;  // on its way to the word
            }
        }
        return QSpinBox::validate(input, pos);
    }
    int valueFromText(const QString& text) const override {
        return IsAuto(text.trimmed()) ? minimum() : QSpinBox::valueFromText(text);
    }

  private:
    QStringList Words() const {
        const std::string_view english = carpet::texts::Get("en", Text::kAutoDepth);
        return {specialValueText(),
                QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size()))};
    }
    bool IsAuto(const QString& typed) const {
        const QStringList words = Words();
        return std::any_of(words.begin(), words.end(), [&typed](const QString& word) {
            return word.compare(typed, Qt::CaseInsensitive) == 0;
        });
    }
};

constexpr picture_export::Type kTypes[] = {picture_export::Type::kPng, picture_export::Type::kSvg,
                                           picture_export::Type::kPdf};

}  // namespace

ExportDialog::ExportDialog(QWidget* parent)
    : QDialog(parent),
      Size(new QSpinBox(this)),
      Depth(new DepthBox(this)),
      Type(new QComboBox(this)),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(Tr(Text::kExportDialogTitle));
    Size->setRange(carpet::kMinPictureSize, carpet::kMaxPictureSize);
    Size->setGroupSeparatorShown(true);
    // One below the least depth is "Auto", the spin box's special value.
    Depth->setRange(carpet::kMinDepth - 1, carpet::kMaxDepth);
    Depth->setSpecialValueText(Tr(Text::kAutoDepth));
    Type->addItems({Tr(Text::kPngFilter), Tr(Text::kSvgFilter), Tr(Text::kPdfFilter)});
    const Chosen& last = LastChosen();
    Size->setValue(last.size);
    Depth->setValue(last.depth);
    Type->setCurrentIndex(last.type);
    // A screen reader reads a closed combo box's value from the item selected in its
    // list, which Qt selects only once the list has been shown.
    const auto select_type = [this] {
        Type->view()->selectionModel()->select(
            Type->model()->index(Type->currentIndex(), Type->modelColumn()),
            QItemSelectionModel::ClearAndSelect);
    };
    connect(Type, &QComboBox::currentIndexChanged, this, select_type);
    select_type();

    auto* form = new QFormLayout;
    form->addRow(Tr(Text::kExportSizeLabel), Size);
    form->addRow(Tr(Text::kExportDepthLabel), Depth);
    form->addRow(Tr(Text::kExportTypeLabel), Type);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(Buttons);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    Size->selectAll();
    Size->setFocus();
}

std::int32_t ExportDialog::ChosenSize() const {
    return Size->value();
}

std::optional<std::int32_t> ExportDialog::ChosenDepth() const {
    return Depth->value() < carpet::kMinDepth ? std::nullopt
                                              : std::optional<std::int32_t>(Depth->value());
}

picture_export::Type ExportDialog::ChosenType() const {
    return kTypes[std::clamp(Type->currentIndex(), 0, 2)];
}

void ExportDialog::accept() {
    // A number typed and not yet taken by the field counts, as Enter means it.
    Size->interpretText();
    Depth->interpretText();
    LastChosen() = Chosen{Size->value(), Depth->value(), Type->currentIndex()};
    QDialog::accept();
}
