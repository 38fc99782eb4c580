#pragma once

#include <windows.h>

#include <string>

#include "forms/object.hpp"

namespace forms {

// Calls OnTimer every Interval milliseconds while enabled, from whichever loop handles
// the thread's messages: the program's own, or one that a dialog or message box runs.
class TTimer : public TObject {
  public:
    TTimer() = default;
    ~TTimer() override;

    UINT Interval = 1000;
    TNotifyEvent OnTimer;
    // Starts or stops it; false, with the reason, when the system gives no timer.
    bool SetEnabled(bool enabled, std::string* err);
    bool Enabled() const { return id_ != 0; }

  private:
    static void CALLBACK Tick(HWND window, UINT message, UINT_PTR id, DWORD time);
    UINT_PTR id_ = 0;
};

}  // namespace forms
