#pragma once

#include "core/providers/state_notifier.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "features/browser/domain/clearable_browser_list.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <memory>

namespace korvel {

class PreferenceStore;

// A list the in-app browser keeps in the preference store as JSON text
// under one key. The entries are the browser's own; here they are read,
// published as the state and cleared. A stored value that is no JSON array
// reads as an empty list.
class BrowserStoredList : public StateNotifier<QJsonArray>, public ClearableBrowserList {
    Q_OBJECT
public:
    QCoro::Task<bool> clearAll() override;

protected:
    BrowserStoredList(std::shared_ptr<PreferenceStore> preferences, QString key, QObject* parent);

private:
    QJsonArray stored() const;

    RefusalSafePreferences m_preferences;
    QString m_key;
};

// The pages the in-app browser has shown, under "browser_history_data".
class BrowserHistoryService final : public BrowserStoredList {
    Q_OBJECT
public:
    explicit BrowserHistoryService(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);
};

// The in-app browser's bookmarks, under "browser_bookmarks_data".
class BrowserBookmarkService final : public BrowserStoredList {
    Q_OBJECT
public:
    explicit BrowserBookmarkService(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);
};

} // namespace korvel
