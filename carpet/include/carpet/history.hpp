#pragma once

#include <cstddef>
#include <deque>

#include "carpet/named_carpet.hpp"

namespace carpet {

// The carpets shown in a run, in order, with the one on screen among them, as an undo
// stack keeps them: showing a new carpet while back in history drops the entries after
// the shown one. The oldest go first beyond kLimit.
class History {
  public:
    static constexpr std::size_t kLimit = 1000;

    void Push(const NamedCarpet& carpet);

    bool CanGoBack() const { return !entries_.empty() && shown_ > 0; }
    bool CanGoForward() const { return !entries_.empty() && shown_ + 1 < entries_.size(); }
    // Move to the previous or next entry; false, and nothing changes, at the ends.
    bool Back();
    bool Forward();
    // Move to the entry at index, counting from the oldest; false, and nothing changes,
    // when there is none.
    bool GoTo(std::size_t index);

    // The entry on screen; null before the first.
    const NamedCarpet* Shown() const { return entries_.empty() ? nullptr : &entries_[shown_]; }
    std::size_t Size() const { return entries_.size(); }
    // Where the shown entry is, counting from the oldest; 0 when empty.
    std::size_t ShownIndex() const { return shown_; }

  private:
    std::deque<NamedCarpet> entries_;
    std::size_t shown_ = 0;
};

}  // namespace carpet
