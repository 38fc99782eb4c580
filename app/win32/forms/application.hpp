#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.hpp"

namespace forms {

// The program's application object: owns the forms, runs the event loop.
class TApplication {
  public:
    TApplication() = default;
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Sets up the common controls and loads the program's icon, "MAINICON"; false, with
    // the reason, when either cannot be had.
    bool Initialize(std::string* err);

    // Creates a form of class T and its window; the first form created is the main one.
    // False, with the reason, when the window cannot be created.
    template <class T>
    bool CreateForm(T*& reference, std::string* err) {
        auto form = std::make_unique<T>();
        if (!form->CreateHandle(err)) {
            return false;
        }
        reference = form.get();
        if (main_form_ == nullptr) {
            main_form_ = form.get();
        }
        forms_.push_back(std::move(form));
        return true;
    }

    // COM on this thread, for the common dialogs and the system's codecs: ole32 loads
    // and the apartment starts at the first call, and it ends with the application.
    bool UseCom(std::string* err);

    // Shows the main form and handles events until it is closed; the forms go then.
    // False, with the reason, when there is no main form, it cannot be shown or the
    // event loop fails.
    bool Run(std::string* err);
    // Called once the main form is shown, before the first event: what the program does
    // at its start with the window on screen (a box it shows has the window as owner).
    std::function<void()> OnStarted;
    // Handles the events waiting now, and returns.
    void ProcessMessages();
    // Waits for one event and handles it; false, the quit message kept for the outer
    // loop, when the program is to end.
    bool HandleMessage();

    TForm* MainForm() const { return main_form_; }
    HICON Icon() const { return icon_; }

  private:
    // Menu shortcuts first, then keyboard use as in a dialog: Tab, Space and Enter reach
    // the controls.
    static void Dispatch(MSG& message);
    void EndCom();

    HICON icon_ = nullptr;
    TForm* main_form_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
    bool com_started_ = false;
};

extern TApplication Application;

}  // namespace forms
