#pragma once

#include "features/library/domain/library_tree_watch.h"

namespace korvel {

// One inotify watch per folder of the tree, links not followed and the
// library's own ".dunvale-" working folders left out; folders made later
// are watched as they appear. When the system has no watches left the
// rest of the tree goes unwatched, and an overflowed queue is one more
// change.
class InotifyLibraryTreeWatch final : public LibraryTreeWatch {
public:
    Subscription watch(QString root, std::function<void()> onChange) override;
};

} // namespace korvel
