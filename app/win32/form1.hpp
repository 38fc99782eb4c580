#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "carpet/named_carpet.hpp"
#include "carpet/pattern.hpp"
#include "carpet/press_state.hpp"
#include "clipboard.hpp"
#include "export_dialog.hpp"
#include "export_files.hpp"
#include "forms/controls.hpp"
#include "forms/form.hpp"
#include "forms/menus.hpp"
#include "forms/timer.hpp"

// The window class of the program's main window.
inline constexpr const wchar_t* kForm1ClassName = L"TForm1";
// The commands of the drawing area's menu, as WM_COMMAND carries them.
inline constexpr int kCopyPictureCommand = 201;
inline constexpr int kSavePictureCommand = 202;
inline constexpr int kOpenPictureCommand = 203;
inline constexpr int kPasteCarpetCommand = 204;
inline constexpr int kPreviousCarpetCommand = 205;
inline constexpr int kNextCarpetCommand = 206;
inline constexpr int kAboutCommand = 207;
inline constexpr int kExportPictureCommand = 208;
inline constexpr int kPrintCommand = 209;
inline constexpr int kEditPatternCommand = 210;
inline constexpr int kSetWallpaperCommand = 211;
// The clipboard format that carries the picture as PNG, with its recipe.
inline constexpr const wchar_t* kPngClipboardFormat = clipboard::kPngFormat;

// The program's one window: the drawing area and the button that draws a new carpet.
// The drawing area's context menu and its shortcuts copy and save the picture, open a
// picture or paste a carpet, and move through the carpets shown in this run.
class TForm1 : public forms::TForm {
  public:
    TForm1();

    forms::TButton Button1;
    forms::TPaintBox PaintBox1;
    forms::TPopupMenu PopupMenu1;
    forms::TMenuItem CopyItem;
    forms::TMenuItem SaveItem;
    forms::TMenuItem ExportItem;
    forms::TMenuItem PrintItem;
    forms::TMenuItem WallpaperItem;
    forms::TMenuItem Line1;
    forms::TMenuItem OpenItem;
    forms::TMenuItem PasteItem;
    forms::TMenuItem EditPatternItem;
    forms::TMenuItem Line2;
    forms::TMenuItem PreviousItem;
    forms::TMenuItem NextItem;
    forms::TMenuItem Line3;
    forms::TMenuItem AboutItem;

    // One press: a fresh pattern from the tick count, drawn at once.
    void Button1Click(forms::TObject* Sender);
    // Shows the carpet a picture file's recipe names, or says why there is none.
    void OpenPicture(const std::wstring& path);
    // The files the command line names, as a file manager's "Open with" or a drop on the
    // program's icon gives them: one picture is opened, as a drop on the window opens it.
    void OpenCommandLineFiles(const std::vector<std::wstring>& Files);

    // The pattern on screen; all off before the first carpet.
    const carpet::Pattern& Pattern() const { return presses_.Pattern(); }
    const carpet::PressState& Presses() const { return presses_; }
    // What the export dialog shows first: the last choice of this run.
    const ExportChoice& LastExportChoice() const { return export_choice_; }
    // Whether an export is running now.
    bool Exporting() const { return export_ != nullptr; }

  private:
    // Paints the carpet on screen again whenever the window is repainted, so the
    // picture is not lost; before the first carpet there is none.
    void PaintBox1Paint(forms::TObject* Sender, forms::TCanvas& Canvas);
    void PopupMenu1Update(forms::TObject* Sender);
    void CopyItemClick(forms::TObject* Sender);
    void SaveItemClick(forms::TObject* Sender);
    void ExportItemClick(forms::TObject* Sender);
    void PrintItemClick(forms::TObject* Sender);
    void WallpaperItemClick(forms::TObject* Sender);
    void FormCloseQuery(forms::TObject* Sender, bool& CanClose);
    // Starts writing the picture on a thread of its own while the window goes on; after
    // half a second, a progress bar with Cancel.
    void RunExport(const std::wstring& path, const carpet::exporting::Job& job);
    // The export's progress shown, and what it ends with, from a timer: any dialog's or
    // message box's loop runs it too.
    void ExportTimerTick(forms::TObject* Sender);
    void OpenItemClick(forms::TObject* Sender);
    void PasteItemClick(forms::TObject* Sender);
    // The pattern editor over the window; OK shows its carpet as a new one in the history.
    void EditPatternItemClick(forms::TObject* Sender);
    void PreviousItemClick(forms::TObject* Sender);
    void NextItemClick(forms::TObject* Sender);
    void AboutItemClick(forms::TObject* Sender);
    void FormDropFiles(forms::TObject* Sender, const std::vector<std::wstring>& Files);

    // The carpet on screen drawn at once, through the same path as a repaint, and the
    // menu's items set to match.
    void DrawShown();
    void UpdateItems();
    // Shows a reason, in UTF-8 as every reason is, in a box with this title.
    void ShowError(std::string_view title, const std::string& text);

    carpet::PressState presses_;
    ExportChoice export_choice_ = RememberedExportChoice();
    // The running export: what its thread shares with the window, and its progress
    // window once shown. It stops the thread if it goes first.
    struct RunningExport {
        std::wstring path;
        carpet::exporting::Progress progress;
        std::atomic<bool> finished{false};
        bool written = false;
        std::string err;
        ULONGLONG start = 0;
        std::unique_ptr<TProgressForm> shown;
        std::thread worker;
        ~RunningExport() {
            progress.Cancel();
            if (worker.joinable()) {
                worker.join();
            }
        }
    };
    std::unique_ptr<RunningExport> export_;
    forms::TTimer ExportTimer;
    // The window was asked to close while an export ran: it closes once that has stopped.
    bool close_after_export_ = false;
};

extern TForm1* Form1;
