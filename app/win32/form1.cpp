/*
 * Runs the main window, whose button, menu, shortcuts and dropped files all act on presses_, the
 * carpets shown so far and the place among them. Whatever changes the shown carpet ends in
 * DrawShown, which paints at once and then has UpdateItems bring the menu and the accessible
 * descriptions into line. An export is asked for and checked on the window's thread, then written
 * by a worker thread that RunExport starts. A non-null export_ marks it as running, and
 * ExportTimerTick follows it, joins the worker and reports the outcome. Handlers that open a box
 * put the focus back on Button1.
 */
#include "form1.hpp"

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "carpet/carpet.hpp"
#include "carpet/menu_model.hpp"
#include "carpet/picture.hpp"
#include "carpet/sized_picture.hpp"
#include "carpet/svg_picture.hpp"
#include "carpet/texts.hpp"
#include "file_dialogs.hpp"
#include "form1_layout.hpp"
#include "forms/application.hpp"
#include "forms/text.hpp"
#include "gdi_canvas.hpp"
#include "pattern_dialog.hpp"
#include "picture_files.hpp"
#include "printing.hpp"
#include "shown_text.hpp"
#include "wallpaper.hpp"

#ifndef CARPET_VERSION
#error "CARPET_VERSION names the program's version"
#endif
#ifndef CARPET_HOMEPAGE_URL
#error "CARPET_HOMEPAGE_URL names the program's home page"
#endif

TForm1* Form1 = nullptr;

namespace {

using carpet::menu::Command;
using carpet::texts::Text;
using forms::Widen;

std::string_view Utf8(Text text) {
    return carpet::texts::Get(text);
}

forms::TShortCut ShortCutOf(std::string_view text) {
    carpet::menu::Chord chord;
    std::string unused;
    // Empty text and text that does not parse both give 0, with no message for the second.
    if (text.empty() || !carpet::menu::ParseShortcut(text, &chord, &unused)) {
        return 0;
    }
    // A chord has either a key or, where key is 0, a function key counted from 1: F5 becomes VK_F1
    // + 4, which is VK_F5.
    forms::TShortCut shortcut = chord.key != 0
                                    ? static_cast<forms::TShortCut>(chord.key)
                                    : VK_F1 + static_cast<unsigned>(chord.function_key - 1);
    shortcut |= (chord.ctrl ? forms::scCtrl : 0) | (chord.shift ? forms::scShift : 0) |
                (chord.alt ? forms::scAlt : 0);
    return shortcut;
}

// The table's caption and shortcut of a command, under the id its WM_COMMAND carries.
forms::TMenuItem MenuItemOf(int id, Command command) {
    const carpet::menu::MenuItem& item = carpet::menu::WindowItem(command);
    return forms::TMenuItem(id, Tr(item.caption), ShortCutOf(item.shortcut));
}

std::vector<forms::TShortCut> OtherShortCutsOf(Command command) {
    const std::string_view other = carpet::menu::WindowItem(command).other_shortcut;
    // A command without a second shortcut gets an empty list, not a list holding a 0.
    return other.empty() ? std::vector<forms::TShortCut>{}
                         : std::vector<forms::TShortCut>{ShortCutOf(other)};
}

// The background that copied and saved PNG pictures are drawn on. It is read afresh at each call,
// so a change of system colours shows in the next picture. A COLORREF keeps red in its lowest
// byte, hence the unpacking by channel.
carpet::Pixel ButtonFace() {
    const COLORREF colour = GetSysColor(COLOR_BTNFACE);
    return carpet::Rgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

}  // namespace

// Builds the controls and menu items from the layout and the command table, then ties them to the
// methods. The handlers capture this, so the form must stay at the address it was constructed at.
TForm1::TForm1()
    : TForm(kForm1ClassName, Widen(form1::kFormCaption), form1::kForm.left, form1::kForm.top,
            form1::kForm.width, form1::kForm.height),
      Button1(*this, form1::kButton.left, form1::kButton.top, form1::kButton.width,
              form1::kButton.height, Widen(form1::kButtonCaption)),
      PaintBox1(*this, form1::kPaintBox.left, form1::kPaintBox.top, form1::kPaintBox.width,
                form1::kPaintBox.height),
      CopyItem(MenuItemOf(kCopyPictureCommand, Command::kCopyPicture)),
      SaveItem(MenuItemOf(kSavePictureCommand, Command::kSavePicture)),
      ExportItem(MenuItemOf(kExportPictureCommand, Command::kExportPicture)),
      PrintItem(MenuItemOf(kPrintCommand, Command::kPrint)),
      WallpaperItem(MenuItemOf(kSetWallpaperCommand, Command::kSetWallpaper)),
      OpenItem(MenuItemOf(kOpenPictureCommand, Command::kOpenPicture)),
      PasteItem(MenuItemOf(kPasteCarpetCommand, Command::kPasteCarpet)),
      EditPatternItem(MenuItemOf(kEditPatternCommand, Command::kEditPattern)),
      PreviousItem(MenuItemOf(kPreviousCarpetCommand, Command::kPreviousCarpet)),
      NextItem(MenuItemOf(kNextCarpetCommand, Command::kNextCarpet)),
      AboutItem(MenuItemOf(kAboutCommand, Command::kAbout)) {
    Button1.OnClick = [this](forms::TObject* Sender) { Button1Click(Sender); };
    PaintBox1.OnPaint = [this](forms::TObject* Sender, forms::TCanvas& Canvas) {
        PaintBox1Paint(Sender, Canvas);
    };
    // Only the items listed here get a second shortcut. One added in the table for export, print,
    // wallpaper or the pattern editor has no effect until its item is listed too.
    for (const auto& [item, command] : {std::pair{&CopyItem, Command::kCopyPicture},
                                        {&SaveItem, Command::kSavePicture},
                                        {&OpenItem, Command::kOpenPicture},
                                        {&PasteItem, Command::kPasteCarpet},
                                        {&PreviousItem, Command::kPreviousCarpet},
                                        {&NextItem, Command::kNextCarpet},
                                        {&AboutItem, Command::kAbout}}) {
        item->SecondaryShortCuts = OtherShortCutsOf(command);
    }
    CopyItem.OnClick = [this](forms::TObject* Sender) { CopyItemClick(Sender); };
    SaveItem.OnClick = [this](forms::TObject* Sender) { SaveItemClick(Sender); };
    ExportItem.OnClick = [this](forms::TObject* Sender) { ExportItemClick(Sender); };
    PrintItem.OnClick = [this](forms::TObject* Sender) { PrintItemClick(Sender); };
    WallpaperItem.OnClick = [this](forms::TObject* Sender) { WallpaperItemClick(Sender); };
    OnCloseQuery = [this](forms::TObject* Sender, bool& CanClose) {
        FormCloseQuery(Sender, CanClose);
    };
    OpenItem.OnClick = [this](forms::TObject* Sender) { OpenItemClick(Sender); };
    PasteItem.OnClick = [this](forms::TObject* Sender) { PasteItemClick(Sender); };
    EditPatternItem.OnClick = [this](forms::TObject* Sender) { EditPatternItemClick(Sender); };
    PreviousItem.OnClick = [this](forms::TObject* Sender) { PreviousItemClick(Sender); };
    NextItem.OnClick = [this](forms::TObject* Sender) { NextItemClick(Sender); };
    AboutItem.OnClick = [this](forms::TObject* Sender) { AboutItemClick(Sender); };
    // Only set up here: RunExport switches the timer on, and ExportTimerTick switches it off once
    // the worker has finished.
    ExportTimer.Interval = 50;
    ExportTimer.OnTimer = [this](forms::TObject* Sender) { ExportTimerTick(Sender); };
    // The order here is the order in the menu, with Line1 to Line3 between the groups.
    for (forms::TMenuItem* item :
         {&CopyItem, &SaveItem, &ExportItem, &PrintItem, &WallpaperItem, &Line1, &OpenItem,
          &PasteItem, &EditPatternItem, &Line2, &PreviousItem, &NextItem, &Line3, &AboutItem}) {
        PopupMenu1.Add(*item);
    }
    // Other programs can change the clipboard at any time, so PasteItem is brought up to date by
    // this event and not by UpdateItems.
    PopupMenu1.OnUpdate = [this](forms::TObject* Sender) { PopupMenu1Update(Sender); };
    PaintBox1.PopupMenu = &PopupMenu1;
    OnDropFiles = [this](forms::TObject* Sender, const std::vector<std::wstring>& Files) {
        FormDropFiles(Sender, Files);
    };
    OnError = [this](forms::TObject*, const std::string& Reason) {
        ShowError(Utf8(Text::kProgramTitle), Reason);
        SetFocus(Button1.Handle());
    };
    // The paint box has no window of its own: the client area speaks for it.
    Accessible.Name = Tr(Text::kAreaName);
    // A function and not a fixed text, so it describes whichever carpet is shown when it is
    // called.
    Accessible.Description = [this] {
        return presses_.HasCarpet() ? Widen(carpet::recipe::Description(presses_.Pattern()))
                                    : Tr(Text::kEmptyAreaDescription);
    };
    // The focus stays on the button, so that is where a screen reader hears each new
    // carpet: its description is the drawing area's.
    Button1.Accessible.Description = Accessible.Description;
    // Sets the starting state: with no carpet yet, the items that need one are disabled.
    UpdateItems();
}

void TForm1::Button1Click(forms::TObject*) {
    // The press comes first, as DrawShown paints whatever presses_ then holds.
    presses_.Press(GetTickCount());
    DrawShown();
}

// Called both for the system's paint requests and directly by DrawShown, so it must draw the whole
// picture from presses_ and change nothing there.
void TForm1::PaintBox1Paint(forms::TObject*, forms::TCanvas& Canvas) {
    GdiCanvas carpet_canvas(Canvas);
    if (Dpi() == forms::kDefaultDpi) {
        presses_.Paint(carpet_canvas);
        return;
    }
    if (!presses_.HasCarpet()) {
        return;
    }
    // At another DPI the square (1, 1)-(406, 406) is scaled, and its carpet drawn afresh at
    // that size, five levels deep, rather than stretched: the picture carpet-render draws
    // at that size, with its corner at the scaled corner.
    const int corner = Scale(static_cast<int>(carpet::kSquareLow));
    // The side is scaled as one length. At 192 DPI, twice the default, the side of 405 becomes 810
    // and the corner at 1 moves to 2.
    const int size = Scale(static_cast<int>(carpet::kSquareHigh - carpet::kSquareLow));
    POINT before{};
    // The offset is added to the origin the canvas already has, so the picture can be drawn from
    // (0, 0). The old origin is put back below because the canvas belongs to the caller.
    OffsetViewportOrgEx(Canvas.Handle(), corner, corner, &before);
    carpet::DrawSizedPicture(carpet_canvas, presses_.Pattern(), size, carpet::kLevels);
    SetViewportOrgEx(Canvas.Handle(), before.x, before.y, nullptr);
}

void TForm1::DrawShown() {
    {
        // The inner block ends the canvas's life before UpdateItems runs.
        auto canvas = PaintBox1.Canvas();
        PaintBox1Paint(&PaintBox1, canvas);
    }
    UpdateItems();
}

// To be called after each change to presses_ or export_, since the enabled states are worked out
// from those two and nothing else refreshes them.
void TForm1::UpdateItems() {
    // Nothing to copy or save before the first carpet, nowhere to go at history's ends.
    CopyItem.Enabled = presses_.HasCarpet();
    SaveItem.Enabled = presses_.HasCarpet();
    // One export at a time; printing waits for it too, as both take the carpet's picture.
    ExportItem.Enabled = presses_.HasCarpet() && export_ == nullptr;
    PrintItem.Enabled = presses_.HasCarpet() && export_ == nullptr;
    WallpaperItem.Enabled = presses_.HasCarpet();
    PreviousItem.Enabled = presses_.CanGoBack();
    NextItem.Enabled = presses_.CanGoForward();
    // Both descriptions are derived from the shown carpet, so the form and the button each have to
    // announce the change.
    AccessibleDescriptionChanged();
    Button1.AccessibleDescriptionChanged();
}

void TForm1::PopupMenu1Update(forms::TObject*) {
    // Only whether to offer it: why not is for the paste itself to say.
    carpet::NamedCarpet ignored;
    std::string reason;
    // The same read as PasteItemClick makes, with its result thrown away, so the item is enabled
    // just when a paste at this moment would work.
    PasteItem.Enabled = clipboard::ReadCarpet(Handle(), &ignored, &reason);
}

void TForm1::ShowError(std::string_view title, const std::string& text) {
    // The box runs a message loop of its own: timer ticks and paints still arrive while it is
    // open, so members must be in a consistent state before this is called.
    MessageBoxW(Handle(), Widen(text).c_str(), Widen(title).c_str(), MB_OK | MB_ICONERROR);
}

void TForm1::CopyItemClick(forms::TObject*) {
    const carpet::RasterCanvas area = presses_.Picture(ButtonFace());
    // Each format goes on the clipboard if it can be made: a failed PNG leaves the
    // bitmap, and the other way round. Only when neither goes is the user told.
    std::string png_error;
    std::string png;
    // Encoding is tried only once COM is ready. Either failure leaves its reason in png_error for
    // the message below.
    if (!forms::Application.UseCom(&png_error) ||
        !EncodePng(area, presses_.Recipe(form1::kProgramName), &png, &png_error)) {
        // Drops whatever a failed encoding left, so that an empty string means there is no PNG to
        // offer.
        png.clear();
    }
    std::string dib_error;
    forms::UniqueGlobal dib;
    if (!MakeDib(area, &dib, &dib_error)) {
        dib.Reset();
    }
    std::string err;
    // The bitmap is moved into the call and is no longer this method's to use. If the call fails,
    // the reasons why either format could not be made are added to its own.
    if (!clipboard::PutPicture(Handle(), std::move(dib), png, &err)) {
        if (!png_error.empty()) {
            err += "\n" + png_error;
        }
        if (!dib_error.empty()) {
            err += "\n" + dib_error;
        }
        ShowError(Utf8(Text::kCopyFailedTitle), err);
    }
    SetFocus(Button1.Handle());
}

void TForm1::SaveItemClick(forms::TObject*) {
    std::optional<SaveChoice> choice;
    std::string err;
    // There are three outcomes: false is a dialog that failed and is reported, true without a
    // choice is a cancel and passes silently, and true with a choice goes on to write.
    if (!AskSavePath(Handle(), Pattern(), &choice, &err)) {
        ShowError(Utf8(Text::kSaveFailedTitle), err);
    } else if (choice) {
        const carpet::recipe::Entries recipe = presses_.Recipe(form1::kProgramName);
        std::string bytes;
        bool made = true;
        // An SVG is built from the pattern itself, while a PNG encodes the drawn picture and so
        // needs COM first. Both carry the recipe.
        if (choice->type == carpet::picture::FileType::kSvg) {
            bytes = carpet::svg::Picture(Pattern(), recipe);
        } else {
            made = forms::Application.UseCom(&err) &&
                   EncodePng(presses_.Picture(ButtonFace()), recipe, &bytes, &err);
        }
        // The bytes are complete in memory before the file is touched, so a failed encoding leaves
        // a file already at that path as it was.
        if (!made || !WriteFileWhole(choice->path, bytes, &err)) {
            ShowError(
                Get(Text::kSaveFailedTitle),
                carpet::texts::Format(Text::kSaveFailedText,
                                      {{"file", forms::Narrow(choice->path)}, {"reason", err}}));
        }
    }
    SetFocus(Button1.Handle());  // Space and Enter still press the button
}

void TForm1::ExportItemClick(forms::TObject*) {
    const carpet::NamedCarpet* shown = presses_.Shown();
    // Repeats the condition of UpdateItems, so a second export cannot replace one still running
    // even if the call comes by another way than the enabled item.
    if (shown == nullptr || export_ != nullptr) {
        return;
    }
    bool chosen = false;
    std::string err;
    std::optional<SaveChoice> target;
    carpet::exporting::Request request;
    // A copy, so the request stays the same even if the shown carpet changes while the dialogs are
    // open.
    request.carpet = *shown;
    carpet::exporting::Job job;
    // The colours the carpet names, where it names any, else the last export's.
    ExportChoice asked = export_choice_;
    asked.colours = shown->colours.value_or(export_choice_.colours);
    if (!AskExport(Handle(), &asked, &chosen, &err)) {
        ShowError(Utf8(Text::kExportFailedTitle), err);
    } else if (chosen) {
        // Remembered as soon as the export dialog is confirmed, even if the check or the save
        // dialog then stops the export. A cancelled dialog leaves the earlier choice alone.
        export_choice_ = asked;
        request.carpet.size = export_choice_.size;
        request.carpet.depth = export_choice_.depth;
        request.carpet.colours = carpet::UnlessDefault(export_choice_.colours);
        request.type = export_choice_.type;
        // Refused before the save dialog, and again where a typed suffix changes the type.
        if (!carpet::exporting::Check(request, &job, &err)) {
            ShowError(Utf8(Text::kExportDialogTitle), err);
        } else if (!AskSaveAs(Handle(), Text::kExportDialogTitle,
                              forms::Widen(carpet::exporting::ProposedFileName(job)), job.type,
                              &target, &err)) {
            ShowError(Utf8(Text::kExportFailedTitle), err);
        } else if (target) {
            request.type = target->type;
            // With the type unchanged, job still holds the first check's result. If PNG was asked
            // for but the name ends in .svg, the check runs again and fills job for the new type.
            if (request.type == job.type || carpet::exporting::Check(request, &job, &err)) {
                RunExport(target->path, job);
            } else {
                ShowError(Utf8(Text::kExportDialogTitle), err);
            }
        }
    }
    // The window may be gone by the time the dialogs' message loops have ended.
    if (IsWindow(Handle())) {
        SetFocus(Button1.Handle());
    }
}

void TForm1::RunExport(const std::wstring& path, const carpet::exporting::Job& job) {
    std::string err;
    // The timer comes first: without its ticks nothing would join the worker or clear export_, so
    // if it cannot start, no export is begun.
    if (!ExportTimer.SetEnabled(true, &err)) {
        ShowError(Utf8(Text::kExportFailedTitle), err);
        return;
    }
    export_ = std::make_unique<RunningExport>();
    // The worker keeps this reference, so the object must live until the join. Moving the owning
    // pointer later does not change the object's address.
    RunningExport& running = *export_;
    running.path = path;
    running.start = GetTickCount64();
    // path is filled in before the thread starts, as the worker reads it. job is copied into the
    // thread because the caller's own ends soon after this method returns.
    running.worker = std::thread([&running, job] {
        running.written = ExportPicture(running.path, job, &running.progress, &running.err);
        // Set last: ExportTimerTick looks at written and err only after it has seen this and
        // joined the thread.
        running.finished = true;
    });
    UpdateItems();
}

void TForm1::ExportTimerTick(forms::TObject*) {
    // A tick that was already waiting when the timer was switched off finds nothing to do.
    if (export_ == nullptr) {
        return;
    }
    RunningExport& running = *export_;
    if (!running.finished) {
        // The progress window appears only after half a second, so an export done in 300 ms never
        // flashes one up.
        if (!running.shown && GetTickCount64() - running.start >= 500) {
            // Only the file's name is shown: C:\Pics\a.png becomes a.png.
            const std::size_t slash = running.path.find_last_of(L"\\/");
            running.shown = std::make_unique<TProgressForm>(
                slash == std::wstring::npos ? running.path : running.path.substr(slash + 1));
            running.shown->Owner = Handle();
            // The reference stays valid because the form belongs to the same object. The click
            // only asks for the end; a later tick, finding the worker finished, does the clearing
            // up.
            running.shown->OnCancel = [&running](forms::TObject*) { running.progress.Cancel(); };
            std::string unused;
            // If the window cannot be created, the export goes on without it. shown is already
            // set, so later ticks do not try again.
            if (running.shown->CreateHandle(&unused)) {
                running.shown->CentreOnOwner();
                running.shown->Show(&unused);
            }
        }
        if (running.shown) {
            running.shown->SetProgress(running.progress.Done(), running.progress.Total());
        }
        return;
    }
    // Off before anything is shown: a message box's loop would run it again.
    std::string unused;
    ExportTimer.SetEnabled(false, &unused);
    // Leaves export_ null, which lets UpdateItems enable export and print again and lets the
    // window close.
    const std::unique_ptr<RunningExport> ended = std::move(export_);
    // The worker has set its last flag, so this wait is short. It cannot be left out: destroying a
    // thread that is still joinable ends the program.
    ended->worker.join();
    // The progress window goes before a message box can open over the form.
    ended->shown.reset();
    UpdateItems();
    // With export_ now null, FormCloseQuery lets this second request through. It is posted and not
    // sent, so this method returns first, and a failed export is not reported on the way out.
    if (close_after_export_) {
        PostMessageW(Handle(), WM_CLOSE, 0, 0);  // asked for meanwhile: it closes now
        return;
    }
    // A cancel also leaves written false, but it was the user's own wish and needs no message.
    if (!ended->written && !ended->progress.Cancelled()) {
        ShowError(
            Utf8(Text::kExportFailedTitle),
            carpet::texts::Format(Text::kSaveFailedText,
                                  {{"file", forms::Narrow(ended->path)}, {"reason", ended->err}}));
    }
    // Back on the button, unless another box is open over the window.
    if (IsWindowEnabled(Handle())) {
        SetFocus(Button1.Handle());
    }
}

void TForm1::FormCloseQuery(forms::TObject*, bool& CanClose) {
    // Nothing to ask: the export stops, leaves no file, and the window closes after.
    if (export_ != nullptr) {
        export_->progress.Cancel();
        close_after_export_ = true;
        // Refused for now because the worker still uses the object export_ owns. ExportTimerTick
        // asks again after the join.
        CanClose = false;
    }
}

void TForm1::PrintItemClick(forms::TObject*) {
    const carpet::NamedCarpet* shown = presses_.Shown();
    if (shown == nullptr || export_ != nullptr) {
        return;
    }
    std::string err;
    if (!forms::Application.UseCom(&err) ||
        !PrintCarpet(Handle(), *shown, &export_choice_.colours, &err)) {
        ShowError(Utf8(Text::kPrintFailedTitle),
                  carpet::texts::Format(Text::kPrintFailedText, {{"reason", err}}));
    }
    SetFocus(Button1.Handle());
}

void TForm1::WallpaperItemClick(forms::TObject*) {
    const carpet::NamedCarpet* shown = presses_.Shown();
    if (shown == nullptr) {
        return;
    }
    // In the colours an export would start from: the carpet's own, else the last chosen.
    carpet::NamedCarpet background = *shown;
    background.colours = carpet::UnlessDefault(shown->colours.value_or(export_choice_.colours));
    std::wstring path;
    std::string err;
    if (!wallpaper::SetDesktopBackground(Handle(), background, &path, &err)) {
        ShowError(Utf8(Text::kWallpaperFailedTitle), err);
    }
    SetFocus(Button1.Handle());
}

void TForm1::OpenPicture(const std::wstring& path) {
    // Read into a local first: when the file cannot be read, the shown carpet and the history stay
    // as they were.
    carpet::NamedCarpet carpet;
    std::string err;
    if (ReadCarpetFile(path, &carpet, &err)) {
        presses_.Show(carpet);
        DrawShown();
    } else {
        ShowError(Utf8(Text::kOpenFailedTitle),
                  carpet::texts::Format(Text::kOpenFailedText,
                                        {{"file", forms::Narrow(path)}, {"reason", err}}));
    }
    SetFocus(Button1.Handle());
}

void TForm1::OpenItemClick(forms::TObject*) {
    std::optional<std::wstring> path;
    std::string err;
    if (!AskOpenPath(Handle(), &path, &err)) {
        ShowError(Utf8(Text::kOpenFailedTitle), err);
    } else if (path) {
        OpenPicture(*path);
    }
    // Needed for a cancel or a failed dialog, where OpenPicture, which sets the focus itself, has
    // not run.
    SetFocus(Button1.Handle());
}

void TForm1::OpenCommandLineFiles(const std::vector<std::wstring>& Files) {
    // Handled just like a drop, so exactly one file is accepted. An empty list would bring up the
    // same message, so this is for calls with at least one.
    FormDropFiles(this, Files);
}

void TForm1::FormDropFiles(forms::TObject*, const std::vector<std::wstring>& Files) {
    if (Files.size() != 1) {
        ShowError(Utf8(Text::kOpenFailedTitle), std::string(Utf8(Text::kDropOnePicture)));
        SetFocus(Button1.Handle());
        return;
    }
    OpenPicture(Files.front());
}

void TForm1::PasteItemClick(forms::TObject*) {
    // Offered when the menu opened or the shortcut came; the clipboard may have changed.
    carpet::NamedCarpet carpet;
    // A failed read leaves the shown carpet in place and gives the reason that PopupMenu1Update
    // threw away.
    if (std::string reason; clipboard::ReadCarpet(Handle(), &carpet, &reason)) {
        presses_.Show(carpet);
        DrawShown();
    } else {
        ShowError(Utf8(Text::kPasteFailedTitle), reason);
    }
    SetFocus(Button1.Handle());
}

void TForm1::EditPatternItemClick(forms::TObject*) {
    std::optional<carpet::NamedCarpet> chosen;
    // UpdateItems does not disable this item, so the editor can be opened before the first carpet,
    // starting from what Pattern() gives then.
    if (std::string err; !AskPattern(Handle(), Pattern(), &chosen, &err)) {
        ShowError(Utf8(Text::kEditorTitle), err);
    } else if (chosen) {
        presses_.Show(*chosen);
        DrawShown();
    }
    SetFocus(Button1.Handle());
}

void TForm1::PreviousItemClick(forms::TObject*) {
    // False at the start of the history, where nothing has changed and nothing needs drawing. No
    // box was opened, so the focus is left alone.
    if (presses_.Back()) {
        DrawShown();
    }
}

void TForm1::NextItemClick(forms::TObject*) {
    if (presses_.Forward()) {
        DrawShown();
    }
}

void TForm1::AboutItemClick(forms::TObject*) {
    // CARPET_HOMEPAGE_URL has to be a string literal, as it is joined to the wide literal before
    // it at compile time.
    const std::wstring text =
        Tr(Text::kProgramTitle) + L"\n" + Tr(Text::kVersionLine, {{"version", CARPET_VERSION}}) +
        L"\n\n" + Tr(Text::kProgramSummary) + L"\n\n" + Widen(carpet::texts::CopyrightLine()) +
        L"\n" + Tr(Text::kLicenceLine) + L"\n\n" CARPET_HOMEPAGE_URL;
    MessageBoxW(Handle(), text.c_str(), Tr(Text::kAboutTitle).c_str(), MB_OK | MB_ICONINFORMATION);
    SetFocus(Button1.Handle());
}
