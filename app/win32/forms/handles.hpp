#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace forms {

// Owns one raw Win32 object and gives it back to the system when it goes. Traits name
// the empty value and how the object is given back.
template <class Traits>
class UniqueObject {
  public:
    using Handle = typename Traits::Handle;

    UniqueObject() = default;
    explicit UniqueObject(Handle handle) : handle_(handle) {}
    ~UniqueObject() { Reset(); }
    UniqueObject(UniqueObject&& other) noexcept : handle_(other.Release()) {}
    UniqueObject& operator=(UniqueObject&& other) noexcept {
        if (this != &other) {
            Reset(other.Release());
        }
        return *this;
    }
    UniqueObject(const UniqueObject&) = delete;
    UniqueObject& operator=(const UniqueObject&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::Empty(); }
    // Hands the object on (to the clipboard, say): this owner forgets it.
    Handle Release() { return std::exchange(handle_, Traits::Empty()); }
    void Reset(Handle handle = Traits::Empty()) {
        if (handle_ != Traits::Empty()) {
            Traits::Free(handle_);
        }
        handle_ = handle;
    }

  private:
    Handle handle_ = Traits::Empty();
};

struct FileHandleTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Free(Handle handle) { CloseHandle(handle); }
};
// A kernel file handle, as CreateFileW returns it.
using UniqueFile = UniqueObject<FileHandleTraits>;

struct GlobalMemoryTraits {
    using Handle = HGLOBAL;
    static Handle Empty() { return nullptr; }
    static void Free(Handle handle) { GlobalFree(handle); }
};
// Movable global memory, as the clipboard takes it.
using UniqueGlobal = UniqueObject<GlobalMemoryTraits>;

struct FontTraits {
    using Handle = HFONT;
    static Handle Empty() { return nullptr; }
    static void Free(Handle handle) { DeleteObject(handle); }
};
// A font the program created; a stock font is never put in one.
using UniqueFont = UniqueObject<FontTraits>;

struct MenuTraits {
    using Handle = HMENU;
    static Handle Empty() { return nullptr; }
    static void Free(Handle handle) { DestroyMenu(handle); }
};
// A menu the program created and shows, rather than one a window owns.
using UniqueMenu = UniqueObject<MenuTraits>;

// Global memory locked for as long as this object lives.
class GlobalLockGuard {
  public:
    explicit GlobalLockGuard(HGLOBAL memory)
        : memory_(memory), bytes_(memory != nullptr ? GlobalLock(memory) : nullptr) {}
    ~GlobalLockGuard() {
        if (bytes_ != nullptr) {
            GlobalUnlock(memory_);
        }
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    // Null when the memory could not be locked (discarded, or not global memory).
    void* Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_ != nullptr ? GlobalSize(memory_) : 0; }

  private:
    HGLOBAL memory_;
    void* bytes_;
};

}  // namespace forms
