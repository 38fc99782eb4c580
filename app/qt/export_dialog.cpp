#include "export_dialog.hpp"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "carpet/export_job.hpp"
#include "carpet/remembered.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/texts.hpp"
#include "modal_run.hpp"
#include "shown_text.hpp"
#include "stored_settings.hpp"

namespace {

using carpet::texts::Text;

// The types in the order the type box lists them.
constexpr carpet::FileType kFileTypes[] = {carpet::FileType::kPng, carpet::FileType::kSvg,
                                           carpet::FileType::kPdf};

// What the last export of the run chose, where the settings file could not keep it.
std::optional<carpet::RememberedExport>& UnstoredChoice() {
    static std::optional<carpet::RememberedExport> chosen;
    return chosen;
}

// The depth, whose lowest value is "Auto": the word is taken as typed in any case, in
// the language shown or in English.
class DepthBox final : public QSpinBox {
  public:
    explicit DepthBox(QWidget* parent) : QSpinBox(parent) {}

  protected:
    // Words are tried before numbers. Where the word is Auto, "AUTO " is acceptable, "au" may
    // still become it, and "12" goes on to the spin box's own check of the range.
    QValidator::State validate(QString& input, int& pos) const override {
        const QString typed = input.trimmed();
        if (IsAuto(typed)) {
            return QValidator::Acceptable;
        }
        for (const QString& word : Words()) {
            // Every word starts with the empty string, so an emptied field has to be kept out here
            // and left to the spin box.
            if (!typed.isEmpty() && word.startsWith(typed, Qt::CaseInsensitive)) {
                return QValidator::Intermediate;  // on its way to the word
            }
        }
        return QSpinBox::validate(input, pos);
    }
    int valueFromText(const QString& text) const override {
        // The minimum is the value displayed as the special text, so typing the word and stepping
        // down to it give the same setting.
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

// The size: any whole number is taken as typed, so that OK can refuse one out of range
// with the reason, as the Windows dialog does, rather than the box turning it silently
// into the last size (2) or dropping the digit that goes past the largest (65537); the
// arrows stay within the range.
class SizeBox final : public QSpinBox {
  public:
    explicit SizeBox(QWidget* parent) : QSpinBox(parent) {
        setRange(0, kMostTyped);
        setGroupSeparatorShown(true);
    }

    bool InRange() const { return carpet::exporting::SizeInRange(value()); }

    void stepBy(int steps) override {
        setValue(std::clamp(value() + steps, carpet::kMinPictureSize, carpet::kMaxPictureSize));
        selectAll();
    }

  protected:
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() < carpet::kMaxPictureSize) {
            enabled |= StepUpEnabled;
        }
        if (value() > carpet::kMinPictureSize) {
            enabled |= StepDownEnabled;
        }
        return enabled;
    }

  private:
    static constexpr int kMostTyped = 999'999'999;
};

// The file type.
class TypeBox final : public QComboBox {
  public:
    explicit TypeBox(QWidget* parent) : QComboBox(parent) {}
};

// The type box to assistive technology: a combo box whose text is the type chosen. Orca
// reads a closed combo box's value from its text, which Qt gives only for one that takes
// typing, so the box was read as "File type: combo box" alone.
class TypeBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit TypeBoxAccessible(TypeBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? Shown() : QAccessibleWidget::text(kind);
    }

    // The text: the type shown, whole, with nothing selected.
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    QString textAtOffset(int, QAccessible::TextBoundaryType, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return Shown();
    }
    QString textBeforeOffset(int, QAccessible::TextBoundaryType, int* start,
                             int* end) const override {
        *start = *end = -1;
        return QString();
    }
    QString textAfterOffset(int, QAccessible::TextBoundaryType, int* start,
                            int* end) const override {
        *start = *end = -1;
        return QString();
    }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }

  private:
    QString Shown() const { return static_cast<const QComboBox*>(widget())->currentText(); }
};

QAccessibleInterface* TypeBoxInterface(const QString&, QObject* object) {
    if (auto* box = dynamic_cast<TypeBox*>(object)) {
        return new TypeBoxAccessible(box);
    }
    return nullptr;
}

// In the order of the rows added to the Type box: ChosenType uses the row as an index here, so the
// two lists must change together.
constexpr picture_export::Type kTypes[] = {picture_export::Type::kPng, picture_export::Type::kSvg,
                                           picture_export::Type::kPdf};

}  // namespace

ExportDialog::ExportDialog(QWidget* parent, const std::optional<carpet::Colours>& shown_colours)
    : QDialog(parent),
      Size(new SizeBox(this)),
      Depth(new DepthBox(this)),
      Type(new TypeBox(this)),
      ColourRow(new ColourButtons(this, shown_colours.value_or(LastChoice().colours))),
      Outline(ColourRow->Outline),
      Fill(ColourRow->Fill),
      Swap(ColourRow->Swap),
      Buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    static const bool installed = [] {
        QAccessible::installFactory(TypeBoxInterface);
        return true;
    }();
    static_cast<void>(installed);
    setWindowTitle(Tr(Text::kExportDialogTitle));
    // One below the least depth is "Auto", the spin box's special value.
    Depth->setRange(carpet::kMinDepth - 1, carpet::kMaxDepth);
    Depth->setSpecialValueText(Tr(Text::kAutoDepth));
    Type->addItems({Tr(Text::kPngFilter), Tr(Text::kSvgFilter), Tr(Text::kPdfFilter)});
    const carpet::RememberedExport last = LastChoice();
    Size->setValue(last.size);
    Depth->setValue(last.depth.value_or(Depth->minimum()));
    Type->setCurrentIndex(static_cast<int>(
        std::find(std::begin(kFileTypes), std::end(kFileTypes), last.type) - kFileTypes));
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
    layout->addWidget(ColourRow);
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
    // A combo box with no row selected gives -1, which the clamp turns into the first type.
    return kTypes[std::clamp(Type->currentIndex(), 0, 2)];
}

void ExportDialog::accept() {
    // A number typed and not yet taken by the field counts, as Enter means it.
    Size->interpretText();
    Depth->interpretText();
    if (!static_cast<SizeBox*>(Size)->InRange()) {
        RunModal([this] {
            QMessageBox::warning(this, Tr(Text::kExportDialogTitle),
                                 QString::fromStdString(carpet::exporting::SizeRefusal()));
        });
        Size->setFocus();
        Size->selectAll();
        return;
    }
    if (!ColourRow->Acceptable(Tr(Text::kExportDialogTitle))) {
        return;
    }
    KeepChoice({ChosenSize(), ChosenDepth(), kFileTypes[std::clamp(Type->currentIndex(), 0, 2)],
                ChosenColours()});
    QDialog::accept();
}

carpet::RememberedExport ExportDialog::LastChoice() {
    if (UnstoredChoice()) {
        return *UnstoredChoice();
    }
    return stored_settings::Read({std::begin(kFileTypes), std::end(kFileTypes)}).exported;
}

void ExportDialog::KeepChoice(const carpet::RememberedExport& chosen) {
    if (stored_settings::Write(carpet::StoredValuesOf(chosen))) {
        UnstoredChoice().reset();
    } else {
        UnstoredChoice() = chosen;
    }
}
