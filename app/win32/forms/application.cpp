/*
 * Sets up what the program needs from the system, runs its event loop and destroys its forms at
 * the end. Run, ProcessMessages and HandleMessage each take messages from the thread's queue and
 * pass them to Dispatch, so shortcuts and dialog keys work the same in all of them. A quit message
 * met by one of the inner two is posted again for the loop outside it. COM starts on demand
 * through UseCom and ends after the forms have gone.
 */
#include "forms/application.hpp"

#include <commctrl.h>
#include <objbase.h>

#include "carpet/texts.hpp"
#include "forms/system_library.hpp"

namespace forms {

TApplication Application;

// Covers a program that used COM but never reached the end of Run; after a full Run, EndCom finds
// nothing to do.
TApplication::~TApplication() {
    EndCom();
}

bool TApplication::Initialize(std::string* err) {
    INITCOMMONCONTROLSEX controls{sizeof controls,
                                  ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    if (!InitCommonControlsEx(&controls)) {
        *err = std::string(carpet::texts::Get(carpet::texts::Text::kCommonControlsFailed));
        return false;
    }
    // An icon from LoadIconW is shared and belongs to the system, so it is never destroyed here.
    icon_ = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
    if (icon_ == nullptr) {
        *err = carpet::texts::Format(carpet::texts::Text::kIconNotLoaded,
                                     {{"reason", SystemErrorText(GetLastError())}});
        return false;
    }
    return true;
}

bool TApplication::UseCom(std::string* err) {
    if (com_started_) {
        return true;
    }
    using Initialize = decltype(::CoInitializeEx);
    static SystemFunction<Initialize> initialize{L"ole32.dll", "CoInitializeEx"};
    Initialize* start = nullptr;
    if (!initialize.Load(&start, err)) {
        return false;
    }
    // S_FALSE: this thread was in an apartment already; it still takes a balancing call.
    const HRESULT result = start(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // Fails, for example, when the thread is already in a multithreaded apartment. com_started_
    // then stays false, so EndCom makes no unbalanced call and a later UseCom tries again.
    if (FAILED(result)) {
        *err = carpet::texts::Format(carpet::texts::Text::kComFailed,
                                     {{"reason", SystemErrorText(static_cast<DWORD>(result))}});
        return false;
    }
    com_started_ = true;
    return true;
}

void TApplication::EndCom() {
    if (!com_started_) {
        return;
    }
    using Uninitialize = decltype(::CoUninitialize);
    static SystemFunction<Uninitialize> uninitialize{L"ole32.dll", "CoUninitialize"};
    Uninitialize* end = nullptr;
    // At the end there is no one left to tell: COM started through the same ole32, so
    // the function is there.
    if (std::string err; uninitialize.Load(&end, &err)) {
        end();
    }
    com_started_ = false;
}

bool TApplication::Run(std::string* err) {
    if (main_form_ == nullptr) {
        *err = std::string(carpet::texts::Get(carpet::texts::Text::kNoWindowToShow));
        return false;
    }
    // If the window cannot be shown, the loop is skipped but the clean-up below still runs.
    bool ran = main_form_->Show(err, SW_SHOWDEFAULT);
    if (ran && OnStarted) {
        OnStarted();
    }
    MSG message;
    while (ran) {
        // The BOOL has three outcomes: 0 for WM_QUIT, -1 for an error and anything else for a
        // message. A plain truth test would dispatch an unfilled message on -1.
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            break;
        }
        if (got == -1) {
            *err = carpet::texts::Format(carpet::texts::Text::kEventsUnread,
                                         {{"reason", SystemErrorText(GetLastError())}});
            ran = false;
            break;
        }
        Dispatch(message);
    }
    // Every COM object lives inside one handler: none is left when the loop ends.
    forms_.clear();
    // It pointed into forms_, which has just been emptied.
    main_form_ = nullptr;
    EndCom();
    return ran;
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PM_REMOVE took the quit message off the queue, so without this the outer loop would
            // never end. The return has to follow at once, or this loop would fetch the same
            // message again and again.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

bool TApplication::HandleMessage() {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    if (got == -1) {
        return false;
    }
    Dispatch(message);
    return true;
}

void TApplication::Dispatch(MSG& message) {
    // Keyboard messages go to the control with the focus, while forms are looked up by their
    // top-level window. A message posted to the thread has no window, and so skips the dialog
    // handling below.
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (TForm* form = TForm::FromHandle(root); form != nullptr && form->IsShortCut(message)) {
        return;
    }
    // When this returns true it has already translated and dispatched the message; going on would
    // handle it twice.
    if (root != nullptr && IsDialogMessageW(root, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace forms
