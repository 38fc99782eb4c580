/*
 * Finds a process's window by walking the top-level windows, with a struct on the stack carrying
 * the request into the system's callback and the match back out.
 */
#pragma once

#include <windows.h>

#include <functional>

namespace win32_test {

// Holds the test by reference, so it must not outlive the FindTopWindow call.
struct TopWindowSearch {
    DWORD process;
    const std::function<bool(HWND)>& matches;
    HWND found;
};

inline BOOL CALLBACK MatchTopWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TopWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window) && search->matches(window)) {
        search->found = window;
        // FALSE ends the enumeration, so the first match stands.
        return FALSE;
    }
    return TRUE;
}

// The first visible top-level window of a process that matches; nullptr when none.
inline HWND FindTopWindow(DWORD process, const std::function<bool(HWND)>& matches) {
    TopWindowSearch search{process, matches, nullptr};
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace win32_test
