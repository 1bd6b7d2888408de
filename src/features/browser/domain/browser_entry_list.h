#pragma once

#include "features/browser/domain/browser_list_entry.h"
#include "features/browser/domain/clearable_browser_list.h"

#include <QCoroTask>
#include <QList>

namespace korvel {

class StateNotifierBase;

// The browser's history or bookmarks as the browser screen keeps them.
class BrowserEntryList : public ClearableBrowserList {
public:
    virtual const QList<BrowserListEntry>& entries() const = 0;
    // Emits stateChanged whenever the entries change.
    virtual StateNotifierBase& changes() = 0;
    virtual QCoro::Task<bool> add(BrowserListEntry entry) = 0;
    virtual QCoro::Task<bool> remove(QString url) = 0;
    virtual bool contains(const QString& url) const = 0;
};

} // namespace korvel
