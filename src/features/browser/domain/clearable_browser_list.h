#pragma once

#include "core/providers/provider.h"

#include <QCoroTask>

namespace korvel {

// A list the in-app browser keeps, its history or its bookmarks, as the
// settings clear it.
class ClearableBrowserList {
public:
    virtual ~ClearableBrowserList() = default;
    // Empties the list and stores the empty list. True once stored, and at
    // once when the list was empty; false when the store refused, the list
    // then being read back from the store's last accepted copy.
    virtual QCoro::Task<bool> clearAll() = 0;
};

// The in-app browser's history and bookmarks (defined in the browser's
// wiring, over the stored lists).
extern const Provider<ClearableBrowserList> browserHistoryListProvider;
extern const Provider<ClearableBrowserList> browserBookmarkListProvider;

} // namespace korvel
