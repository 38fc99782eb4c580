/*
 * Runs a property sheet page on which the outline and fill colours are chosen or swapped. The page
 * is built from a dialog template in memory, whose controls get their captions and places only
 * once the window exists. Clicks arrive at the dialog procedure, which finds the object through
 * the window's user data; accepted colours pass through SetColours, which repaints swatches and
 * announces new names. The colours live in the object, not in the controls, so they outlast the
 * window. The object must outlive the sheet, which holds pointers into it.
 */
#include "print_colours_page.hpp"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "carpet/texts.hpp"
#include "colour_buttons.hpp"
#include "forms/accessible.hpp"
#include "forms/application.hpp"
#include "forms/system_library.hpp"
#include "forms/text.hpp"
#include "shown_text.hpp"

namespace {

using carpet::texts::Text;

// The page's size and its controls' places, in dialog units.
constexpr short kPageWidth = 252;
constexpr short kPageHeight = 64;
// In dialog units the first row starts at 7 and the second at 7 + 14 + 4 = 25, ending at 39,
// within the page's height of 64.
constexpr int kMargin = 7;
constexpr int kButtonHeight = 14;
constexpr int kRowGap = 4;
constexpr int kSwatchGap = 4;
constexpr int kSwatchWidth = 20;
constexpr int kSwapGap = 10;
constexpr int kCaptionPadding = 8;  // beside a caption, both sides together

// A dialog template in memory, its words in the order the system reads them.
class TemplateWriter {
  public:
    void Word(WORD word) { words_.push_back(word); }
    // The low word goes first, as a DWORD lies in memory on Windows.
    void Dword(DWORD dword) {
        Word(LOWORD(dword));
        Word(HIWORD(dword));
    }
    void Text(std::wstring_view text) {
        words_.insert(words_.end(), text.begin(), text.end());
        Word(0);
    }
    // Each control starts on a DWORD.
    void Align() {
        // An odd count of words means the next one would fall in the middle of a DWORD; one zero
        // word moves it on. The count starts at the template's beginning, so the template itself
        // must lie on a DWORD too.
        if (words_.size() % 2 != 0) {
            Word(0);
        }
    }
    // Writes one control's record: style, extended style, four words of place and size, id, class,
    // caption and creation data. The system reads them by position alone, so a word left out or
    // added shifts everything after it.
    void Item(DWORD style, int id, WORD system_class) {
        Align();
        Dword(WS_CHILD | WS_VISIBLE | style);
        Dword(0);
        // Placed at WM_INITDIALOG, once the captions are measured in the page's font.
        for (int i = 0; i < 4; ++i) {
            Word(0);
        }
        Word(static_cast<WORD>(id));
        // Says that the class follows as a system number and not as a name.
        Word(0xFFFF);
        Word(system_class);
        Text(L"");
        Word(0);  // no creation data
    }
    // Moves the words out and leaves the writer empty, so it comes last.
    std::vector<WORD> Take() { return std::move(words_); }

  private:
    std::vector<WORD> words_;
};

// The system's numbers for its own control classes, valid only after the 0xFFFF marker.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// Lays out the header, the font and then the controls. The order of the items is also the order in
// which Tab goes through the buttons.
std::vector<WORD> PageTemplate() {
    TemplateWriter writer;
    // DS_SETFONT promises a point size and a font name after the title; without it, the system
    // would read those words as the first control.
    writer.Dword(WS_CHILD | WS_DISABLED | WS_CAPTION | DS_SETFONT | DS_3DLOOK);
    writer.Dword(0);
    // Must equal the number of Item calls below: a control added there needs this raised too.
    writer.Word(5);  // controls
    for (const short value : {short{0}, short{0}, kPageWidth, kPageHeight}) {
        writer.Word(static_cast<WORD>(value));
    }
    writer.Word(0);  // no menu
    writer.Word(0);  // the dialog class
    writer.Text(L"");
    // The system's dialog font, which the dialog units are made of.
    writer.Word(8);
    writer.Text(L"MS Shell Dlg");
    writer.Item(WS_TABSTOP | BS_PUSHBUTTON, PrintColoursPage::kOutlineButtonId, kButtonClass);
    // Owner-drawn, so the swatch's parent gets WM_DRAWITEM and paints the colour. It has no tab
    // stop, as there is nothing to do on it.
    writer.Item(SS_OWNERDRAW, PrintColoursPage::kOutlineSwatchId, kStaticClass);
    writer.Item(WS_TABSTOP | BS_PUSHBUTTON, PrintColoursPage::kFillButtonId, kButtonClass);
    writer.Item(SS_OWNERDRAW, PrintColoursPage::kFillSwatchId, kStaticClass);
    writer.Item(WS_TABSTOP | BS_PUSHBUTTON, PrintColoursPage::kSwapButtonId, kButtonClass);
    return writer.Take();
}

// Dialog units across and down as window's pixels.
int AcrossPixels(HWND window, int units) {
    // MapDialogRect needs the dialog's own window, since the units come from its font. Across, a
    // unit is a quarter of the base width; down, an eighth of the base height. With base units of
    // 6 x 13 pixels, 8 units are 12 pixels across and 13 down, so each direction has its own
    // function.
    RECT r{0, 0, units, 0};
    MapDialogRect(window, &r);
    return static_cast<int>(r.right);
}

int DownPixels(HWND window, int units) {
    RECT r{0, 0, 0, units};
    MapDialogRect(window, &r);
    return static_cast<int>(r.bottom);
}

int CaptionPixels(HWND window, const std::wstring& caption) {
    // Measures in the font the page really uses, which a new device context does not have
    // selected. DT_CALCRECT only fills the rectangle and draws nothing. An ampersand marking an
    // access key is not counted, as it is not drawn either.
    const HDC dc = GetDC(window);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT r{};
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
              DT_CALCRECT | DT_SINGLELINE);
    // The old font goes back before the context is released, so that the page's font is not left
    // selected in it.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return r.right - r.left;
}

void Place(HWND window, int id, int left, int top, int width, int height) {
    // No repaint, as the controls are placed while the page is being initialized.
    MoveWindow(GetDlgItem(window, id), left, top, width, height, FALSE);
}

}  // namespace

// The template and the title are members because the page's description points into them; they
// must not change or go while the page is in use.
PrintColoursPage::PrintColoursPage(const carpet::Colours& start)
    : colours_(start), template_(PageTemplate()), title_(Tr(Text::kPrintColoursPage)) {}

PrintColoursPage::~PrintColoursPage() {
    // A page given to a sheet is destroyed by the sheet, which the callback records in released_.
    // Only one that was created and not released is destroyed here; doing it for both would
    // destroy a page twice.
    if (page_ != nullptr && !released_) {
        DestroyPropertySheetPage(page_);
    }
}

// Creates the page at the first call and hands out the same handle afterwards. After a failure
// page_ is still null, so a later call tries again.
bool PrintColoursPage::Page(HPROPSHEETPAGE* page, std::string* err) {
    if (page_ == nullptr) {
        PROPSHEETPAGEW sheet_page{};
        sheet_page.dwSize = sizeof sheet_page;
        // The flags say which fields count: the template is in memory and not a resource, the
        // title is given here, and the callback is to be called.
        sheet_page.dwFlags = PSP_DLGINDIRECT | PSP_USETITLE | PSP_USECALLBACK;
        sheet_page.pResource = reinterpret_cast<const DLGTEMPLATE*>(template_.data());
        sheet_page.pszTitle = title_.c_str();
        sheet_page.pfnDlgProc = DialogProc;
        sheet_page.pfnCallback = PageCallback;
        // Carries the object to both static functions, the callback and the dialog procedure.
        sheet_page.lParam = reinterpret_cast<LPARAM>(this);
        page_ = CreatePropertySheetPageW(&sheet_page);
        if (page_ == nullptr) {
            *err = forms::SystemErrorText(GetLastError());
            return false;
        }
    }
    *page = page_;
    return true;
}

UINT CALLBACK PrintColoursPage::PageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
    if (message == PSPCB_RELEASE) {
        reinterpret_cast<PrintColoursPage*>(page->lParam)->released_ = true;
    }
    // Nonzero lets the page be created when the message is the one that asks; for a release the
    // value is ignored.
    return 1;
}

INT_PTR CALLBACK PrintColoursPage::DialogProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        auto* self =
            reinterpret_cast<PrintColoursPage*>(reinterpret_cast<PROPSHEETPAGEW*>(lparam)->lParam);
        // Only WM_INITDIALOG brings the page's description, so the object is kept with the window
        // for the later messages. This comes before Initialize, which sends messages of its own.
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->Initialize(window);
        return TRUE;
    }
    auto* self = reinterpret_cast<PrintColoursPage*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, WM_SETFONT among them, come before WM_INITDIALOG, when no object is stored
    // yet.
    if (self == nullptr) {
        return FALSE;
    }
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wparam) != BN_CLICKED) {
                return FALSE;
            }
            switch (LOWORD(wparam)) {
                case kOutlineButtonId:
                    self->ColourButtonClick(&carpet::Colours::outline);
                    return TRUE;
                case kFillButtonId:
                    self->ColourButtonClick(&carpet::Colours::fill);
                    return TRUE;
                case kSwapButtonId:
                    // Both old values are read into a new pair before anything is assigned, so
                    // neither is lost. Two different colours stay different when swapped, so no
                    // check is needed here.
                    self->SetColours(
                        {.outline = self->colours_.fill, .fill = self->colours_.outline});
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
            if (item->CtlID != kOutlineSwatchId && item->CtlID != kFillSwatchId) {
                return FALSE;
            }
            PaintSwatch(
                item->hDC, item->rcItem,
                item->CtlID == kOutlineSwatchId ? self->colours_.outline : self->colours_.fill);
            return TRUE;
        }
        case WM_DESTROY:
            // From here SetColours only stores the colours and touches no controls.
            self->window_ = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

// Fills in and places the controls once the window and its font exist. The captions depend on the
// language, so widths are measured and not fixed in the template.
void PrintColoursPage::Initialize(HWND window) {
    window_ = window;
    const std::pair<int, Text> captions[] = {{kOutlineButtonId, Text::kOutlineColourButton},
                                             {kFillButtonId, Text::kFillColourButton},
                                             {kSwapButtonId, Text::kSwapColoursButton}};
    for (const auto& [id, text] : captions) {
        SetDlgItemTextW(window, id, Tr(text).c_str());
        // The subclass lets a button answer a screen reader with a name that holds its colour; the
        // object goes along as the reference data.
        SetWindowSubclass(GetDlgItem(window, id), ButtonProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    // As wide as the longer caption of the two, 50 dialog units at least, as a system
    // dialog's buttons.
    const int least = AcrossPixels(window, 50 + kCaptionPadding);
    // With a base width of 6 pixels, least is 58 units or 87 pixels, and the padding is 12. A
    // caption of 80 pixels then needs 92 and widens both colour buttons; one of 60 needs 72, and
    // they stay at 87.
    const int padding = AcrossPixels(window, kCaptionPadding);
    int colour_width = least;
    for (const Text caption : {Text::kOutlineColourButton, Text::kFillColourButton}) {
        colour_width = std::max(colour_width, CaptionPixels(window, Tr(caption)) + padding);
    }
    const int swap_width =
        std::max(least, CaptionPixels(window, Tr(Text::kSwapColoursButton)) + padding);
    // In units the rows start at 7 and 25, so Swap's top, the mean of the two, is at 16, halfway
    // between them.
    const int left = AcrossPixels(window, kMargin);
    const int outline_top = DownPixels(window, kMargin);
    const int fill_top = DownPixels(window, kMargin + kButtonHeight + kRowGap);
    const int height = DownPixels(window, kButtonHeight);
    const int swatch_left = left + colour_width + AcrossPixels(window, kSwatchGap);
    const int swatch_width = AcrossPixels(window, kSwatchWidth);
    Place(window, kOutlineButtonId, left, outline_top, colour_width, height);
    Place(window, kOutlineSwatchId, swatch_left, outline_top, swatch_width, height);
    Place(window, kFillButtonId, left, fill_top, colour_width, height);
    Place(window, kFillSwatchId, swatch_left, fill_top, swatch_width, height);
    // Between the two rows, as it acts on both.
    Place(window, kSwapButtonId, swatch_left + swatch_width + AcrossPixels(window, kSwapGap),
          (outline_top + fill_top) / 2, swap_width, height);
}

// The name is made from the current colours at each call, so it needs no updating. An empty result
// means that the button keeps the system's name.
std::wstring PrintColoursPage::NameOf(int id) const {
    switch (id) {
        case kOutlineButtonId:
            return OutlineButtonName(colours_.outline);
        case kFillButtonId:
            return FillButtonName(colours_.fill);
        default:
            return {};
    }
}

LRESULT CALLBACK PrintColoursPage::ButtonProc(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam, UINT_PTR id, DWORD_PTR data) {
    const auto* self = reinterpret_cast<const PrintColoursPage*>(data);
    // Only the low 32 bits are compared: OBJID_CLIENT is negative, and in a 64-bit lparam its
    // upper half may or may not carry the sign.
    if (message == WM_GETOBJECT && static_cast<DWORD>(lparam) == static_cast<DWORD>(OBJID_CLIENT)) {
        // The colour button's name says its colour; Swap's is its caption, the system's.
        if (const std::wstring name = self->NameOf(GetDlgCtrlID(window)); !name.empty()) {
            LRESULT object = 0;
            // Without COM or the accessible object, the message goes on to the system's procedure,
            // so the reader still hears the plain caption.
            if (std::string err;
                forms::Application.UseCom(&err) &&
                forms::AccessibleClientObject(window, wparam, {name, nullptr}, &object, &err)) {
                return object;
            }
        }
    } else if (message == WM_NCDESTROY) {
        // A subclass has to be taken off before its window is gone; this is the last message the
        // window gets.
        RemoveWindowSubclass(window, ButtonProc, id);
    }
    return DefSubclassProc(window, message, wparam, lparam);
}

// One handler for both buttons: which points at the member to change. The choice is made on a
// copy, so a failure or a refusal leaves the page's colours as they were.
void PrintColoursPage::ColourButtonClick(carpet::Pixel carpet::Colours::*which) {
    carpet::Colours colours = colours_;
    std::string err;
    // The message boxes and the colour choice belong to the whole dialog, not to the page, which
    // is only a child window in it.
    const HWND dialog = GetAncestor(window_, GA_ROOT);
    const std::wstring title = Tr(Text::kPrintColoursPage);
    if (!ChooseColour(dialog, &(colours.*which), &err)) {
        MessageBoxW(dialog, forms::Widen(err).c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    // Refused as it is chosen: the page never holds one colour twice.
    if (colours.outline == colours.fill) {
        MessageBoxW(dialog, forms::Widen(carpet::SameColoursRefusal(colours.outline)).c_str(),
                    title.c_str(), MB_OK | MB_ICONWARNING);
        return;
    }
    SetColours(colours);
}

// Stores the pair without checking that the two differ; the callers see to that. It can be called
// with no window open, when only the stored colours change.
void PrintColoursPage::SetColours(const carpet::Colours& colours) {
    // Kept to tell which colours differ, so an unchanged button is neither announced nor
    // repainted: after a new fill alone, only the fill's button and swatch are touched.
    const carpet::Colours before = colours_;
    colours_ = colours;
    if (window_ == nullptr) {
        return;
    }
    const std::pair<int, bool> changed[] = {
        {kOutlineButtonId, before.outline != colours.outline},
        {kFillButtonId, before.fill != colours.fill},
    };
    for (const auto& [id, differs] : changed) {
        if (differs) {
            // Sent after colours_ is set, because a screen reader may answer the event by asking
            // for the name, which NameOf makes from the stored colours.
            NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, GetDlgItem(window_, id), OBJID_CLIENT,
                           CHILDID_SELF);
            // Each button's swatch has the id after its own.
            InvalidateRect(GetDlgItem(window_, id + 1), nullptr, FALSE);
        }
    }
}
