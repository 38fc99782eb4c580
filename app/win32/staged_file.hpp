#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "forms/handles.hpp"

// A file written under a temporary name beside its target and put in the target's place
// only when whole. The temporary file is marked for deletion from the moment it is made,
// so the system removes it when its handle closes, however the program ends (killed or
// crashed too); it is kept only by Commit. Left-overs of a machine that went down while
// one was open carry the name "~carpet-XXXXXXXX.tmp" and go at the next write into
// that folder, unless another program still holds them.
class StagedFile {
  public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Resolves path's links, clears stale temporary files from the target's folder, and
    // opens a new temporary file there.
    bool Open(const std::wstring& path, std::string* err);
    HANDLE Handle() const { return file_.Get(); }
    // Every byte, or the reason.
    bool Write(std::string_view bytes, std::string* err);
    // Flushed and moved over the target; on failure the temporary file goes.
    bool Commit(std::string* err);

  private:
    std::wstring target_;
    forms::UniqueFile file_;
};

// Whether a file name is one that a StagedFile gives its temporary file.
bool IsStagedFileName(std::wstring_view name);
