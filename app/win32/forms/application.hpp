#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "forms/form.hpp"

namespace forms {

// The program's application object: owns the forms, runs the event loop.
class TApplication {
  public:
    // Sets up the common controls and loads the program's icon, "MAINICON".
    void Initialize();

    // Creates a form of class T and its window; the first form created is the main one.
    template <class T>
    void CreateForm(T*& reference) {
        auto form = std::make_unique<T>();
        form->CreateHandle();
        reference = form.get();
        if (main_form_ == nullptr) {
            main_form_ = form.get();
        }
        forms_.push_back(std::move(form));
    }

    // Shows the main form and handles events until it is closed.
    void Run();
    // Handles the events waiting now, and returns.
    void ProcessMessages();

    TForm* MainForm() const { return main_form_; }
    HICON Icon() const { return icon_; }

  private:
    // Menu shortcuts first, then keyboard use as in a dialog: Tab, Space and Enter reach
    // the controls.
    static void Dispatch(MSG& message);

    HICON icon_ = nullptr;
    TForm* main_form_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication Application;

}  // namespace forms
