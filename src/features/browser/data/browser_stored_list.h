#pragma once

#include "core/providers/state_notifier.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "features/browser/domain/browser_list_entry.h"
#include "features/browser/domain/browser_entry_list.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>

namespace korvel {

class PreferenceStore;

// A list the in-app browser keeps in the preference store as JSON text
// under one key, newest first: entries {url, title, at}. A stored value
// that is no JSON array reads as an empty list and stays stored until the
// list is next written; entries without a URL are skipped.
class BrowserStoredList : public StateNotifier<QList<BrowserListEntry>>, public BrowserEntryList {
    Q_OBJECT
public:
    QCoro::Task<bool> clearAll() override;
    // Puts the entry first, dropping an older one of the same URL and the
    // oldest beyond the list's bound. False when the store refused it.
    QCoro::Task<bool> add(BrowserListEntry entry) override;
    QCoro::Task<bool> remove(QString url) override;
    bool contains(const QString& url) const override;
    const QList<BrowserListEntry>& entries() const override { return state(); }
    StateNotifierBase& changes() override { return *this; }

protected:
    BrowserStoredList(std::shared_ptr<PreferenceStore> preferences, QString key, int bound, QObject* parent);

private:
    QList<BrowserListEntry> stored() const;
    QCoro::Task<bool> replace(QList<BrowserListEntry> next);

    RefusalSafePreferences m_preferences;
    QString m_key;
    int m_bound;
};

// The pages the in-app browser has shown, under "browser_history_data".
class BrowserHistoryService final : public BrowserStoredList {
    Q_OBJECT
public:
    static constexpr int bound = 1000;
    explicit BrowserHistoryService(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);
};

// The in-app browser's bookmarks, under "browser_bookmarks_data".
class BrowserBookmarkService final : public BrowserStoredList {
    Q_OBJECT
public:
    static constexpr int bound = 500;
    explicit BrowserBookmarkService(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);
};

} // namespace korvel
