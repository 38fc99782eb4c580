/*
 * Runs timers that have no window: the system calls Tick with an id, and a shared map leads from
 * it to the object.
 */
#include "forms/timer.hpp"

#include <map>

#include "forms/system_library.hpp"

namespace forms {

namespace {

// The running timers by the ids the system gave them: a thread's timer carries no data.
std::map<UINT_PTR, TTimer*>& Running() {
    static std::map<UINT_PTR, TTimer*> running;
    return running;
}

}  // namespace

// Takes the object out of the map, so that Tick cannot reach it afterwards.
TTimer::~TTimer() {
    std::string unused;
    SetEnabled(false, &unused);
}

bool TTimer::SetEnabled(bool enabled, std::string* err) {
    if (enabled == Enabled()) {
        return true;
    }
    if (!enabled) {
        KillTimer(nullptr, id_);
        Running().erase(id_);
        id_ = 0;
        return true;
    }
    const UINT_PTR id = SetTimer(nullptr, 0, Interval, Tick);
    if (id == 0) {
        *err = SystemErrorText(GetLastError());
        return false;
    }
    id_ = id;
    Running()[id] = this;
    return true;
}

void CALLBACK TTimer::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    // A tick already queued can arrive after KillTimer; its id is then no longer in the map.
    const auto found = Running().find(id);
    if (found != Running().end() && found->second->OnTimer) {
        found->second->OnTimer(found->second);
    }
}

}  // namespace forms
