/*
 * Keeps carpets in order, with shown_ as the index of the current one. Push cuts off everything
 * after it before appending, while Back, Forward and GoTo only move the index.
 */
#include "carpet/history.hpp"

namespace carpet {

void History::Push(const NamedCarpet& carpet) {
    if (!entries_.empty()) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(shown_) + 1, entries_.end());
    }
    entries_.push_back(carpet);
    if (entries_.size() > kLimit) {
        entries_.pop_front();
    }
    // Set last, since dropping the oldest entry shifts every index down by one.
    shown_ = entries_.size() - 1;
}

bool History::Back() {
    if (!CanGoBack()) {
        return false;
    }
    --shown_;
    return true;
}

bool History::Forward() {
    if (!CanGoForward()) {
        return false;
    }
    ++shown_;
    return true;
}

bool History::GoTo(std::size_t index) {
    if (index >= entries_.size()) {
        return false;
    }
    shown_ = index;
    return true;
}

}  // namespace carpet
