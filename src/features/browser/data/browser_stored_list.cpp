#include "features/browser/data/browser_stored_list.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/json.h"

#include <stdexcept>

namespace korvel {

namespace {

QList<BrowserListEntry> entriesOf(const Json& list)
{
    QList<BrowserListEntry> entries;
    if (!list.is_array())
        return entries;
    for (const Json& item : list) {
        if (!item.is_object())
            continue;
        const QString url = jsonString(item.value("url", Json()));
        if (url.isEmpty())
            continue;
        const Json at = item.value("at", Json());
        entries.append({url, jsonString(item.value("title", Json())),
                        at.is_number_integer() ? QDateTime::fromMSecsSinceEpoch(at.get<qint64>(), Qt::UTC)
                                               : QDateTime()});
    }
    return entries;
}

QString textOf(const QList<BrowserListEntry>& entries)
{
    Json list = Json::array();
    for (const BrowserListEntry& entry : entries) {
        Json item = {{"url", toStdString(entry.url)}, {"title", toStdString(entry.title)}};
        if (entry.at.isValid())
            item["at"] = entry.at.toMSecsSinceEpoch();
        list.push_back(std::move(item));
    }
    return toQString(list.dump());
}

} // namespace

BrowserStoredList::BrowserStoredList(std::shared_ptr<PreferenceStore> preferences, QString key, int bound,
                                     QObject* parent)
    : StateNotifier<QList<BrowserListEntry>>({}, parent)
    , m_preferences(preferences ? std::move(preferences)
                                : throw std::invalid_argument("A stored browser list needs a preference store"))
    , m_key(std::move(key))
    , m_bound(bound)
{
    setState(stored());
}

QList<BrowserListEntry> BrowserStoredList::stored() const
{
    try {
        return entriesOf(parseJsonLenient(m_preferences.getString(m_key).value_or(QString()).toUtf8()));
    } catch (const std::exception&) {
        // A value of another type holds no list.
        return {};
    }
}

bool BrowserStoredList::contains(const QString& url) const
{
    for (const BrowserListEntry& entry : state()) {
        if (entry.url == url)
            return true;
    }
    return false;
}

QCoro::Task<bool> BrowserStoredList::replace(QList<BrowserListEntry> next)
{
    setState(next);
    auto writing = m_preferences.write(m_key, PreferenceValue(textOf(next)));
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

QCoro::Task<bool> BrowserStoredList::clearAll()
{
    if (state().isEmpty())
        co_return true;
    auto replacing = replace({});
    co_return co_await std::move(replacing);
}

QCoro::Task<bool> BrowserStoredList::add(BrowserListEntry entry)
{
    QList<BrowserListEntry> next = state();
    next.removeIf([&](const BrowserListEntry& known) { return known.url == entry.url; });
    next.prepend(std::move(entry));
    if (next.size() > m_bound)
        next.resize(m_bound);
    auto replacing = replace(std::move(next));
    co_return co_await std::move(replacing);
}

QCoro::Task<bool> BrowserStoredList::remove(QString url)
{
    QList<BrowserListEntry> next = state();
    if (next.removeIf([&](const BrowserListEntry& known) { return known.url == url; }) == 0)
        co_return true;
    auto replacing = replace(std::move(next));
    co_return co_await std::move(replacing);
}

BrowserHistoryService::BrowserHistoryService(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : BrowserStoredList(std::move(preferences), QStringLiteral("browser_history_data"), bound, parent)
{
}

BrowserBookmarkService::BrowserBookmarkService(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : BrowserStoredList(std::move(preferences), QStringLiteral("browser_bookmarks_data"), bound, parent)
{
}

} // namespace korvel
