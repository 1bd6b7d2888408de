#include "features/browser/data/browser_stored_list.h"

#include "core/storage/preferences/preference_store.h"

#include <QJsonDocument>
#include <stdexcept>

namespace korvel {

BrowserStoredList::BrowserStoredList(std::shared_ptr<PreferenceStore> preferences, QString key, QObject* parent)
    : StateNotifier<QJsonArray>({}, parent)
    , m_preferences(preferences ? std::move(preferences)
                                : throw std::invalid_argument("A stored browser list needs a preference store"))
    , m_key(std::move(key))
{
    setState(stored());
}

QJsonArray BrowserStoredList::stored() const
{
    try {
        return QJsonDocument::fromJson(m_preferences.getString(m_key).value_or(QString()).toUtf8()).array();
    } catch (const std::exception&) {
        // A value of another type holds no list.
        return {};
    }
}

QCoro::Task<bool> BrowserStoredList::clearAll()
{
    if (state().isEmpty())
        co_return true;
    setState({});
    auto writing = m_preferences.write(m_key, PreferenceValue(QStringLiteral("[]")));
    bool written = false;
    try {
        written = co_await std::move(writing);
    } catch (const std::exception&) {
        // A failing store counts as a refusal: the list comes back below.
    }
    if (!written)
        setState(stored());
    co_return written;
}

BrowserHistoryService::BrowserHistoryService(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : BrowserStoredList(std::move(preferences), QStringLiteral("browser_history_data"), parent)
{
}

BrowserBookmarkService::BrowserBookmarkService(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : BrowserStoredList(std::move(preferences), QStringLiteral("browser_bookmarks_data"), parent)
{
}

} // namespace korvel
