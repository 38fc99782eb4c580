#include "forms/application.hpp"

#include <commctrl.h>
#include <objbase.h>

#include "forms/system_library.hpp"

namespace forms {

TApplication Application;

TApplication::~TApplication() {
    EndCom();
}

void TApplication::Initialize() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    icon_ = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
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
    if (FAILED(result)) {
        *err = "COM could not start: " + SystemErrorText(static_cast<DWORD>(result));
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
    if (std::string err; uninitialize.Load(&end, &err)) {
        end();
    }
    com_started_ = false;
}

void TApplication::Run() {
    if (main_form_ == nullptr) {
        return;
    }
    main_form_->Show(SW_SHOWDEFAULT);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        Dispatch(message);
    }
    // Every COM object lives inside one handler: none is left when the loop ends.
    forms_.clear();
    main_form_ = nullptr;
    EndCom();
}

void TApplication::ProcessMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

void TApplication::Dispatch(MSG& message) {
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (TForm* form = TForm::FromHandle(root); form != nullptr && form->IsShortCut(message)) {
        return;
    }
    if (root != nullptr && IsDialogMessageW(root, &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace forms
