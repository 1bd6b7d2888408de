/*
 * Saves the capture's preferences, snooze state and window position as JSON text in the preference
 * store and reads them back. The reads share one helper that parses, decodes and falls back to a
 * default, so damaged or missing data does not reach the caller as an error. Writes are coroutines
 * that wait for the store's answer.
 */
#include "features/capture/data/capture_preference_stores.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"

namespace korvel {

namespace {

// The stored object, or none when the key is absent, empty or holds no
// JSON object; a stored value of another type counts as unreadable too.
std::optional<Json> storedObject(const PreferenceStore& store, const QString& key) {
    const std::optional<QString> text = store.getString(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    // Malformed text makes the parser throw, which readOr catches and logs. Text that parses to
    // something other than an object, such as `[1]`, takes the return below and gives the default
    // without a warning.
    Json json = Json::parse(text->toStdString());
    if (!json.is_object())
        return std::nullopt;
    return json;
}

// Reads never fail: whatever cannot be decoded is logged and gives the default.
template <class T, class Decode>
T readOr(const PreferenceStore& store, const QString& key, T fallback, const QString& warning,
         Decode decode) {
    // decode runs inside the try as well, so an exception from a record's fromJson also ends in
    // the default.
    try {
        const std::optional<Json> json = storedObject(store, key);
        return json ? decode(*json) : fallback;
    } catch (const std::exception& error) {
        appLogger().warning(warning, error);
        return fallback;
    }
}

QString jsonText(const Json& json) {
    return QString::fromStdString(json.dump());
}

} // namespace

QCoro::Task<CapturePreferences> SharedPreferencesCapturePreferencesStore::read() {
    co_return readOr(*m_store, kKey, CapturePreferences{},
                     QStringLiteral("[CapturePrefs] failed to decode persisted state, defaulting"),
                     [](const Json& json) { return CapturePreferences::fromJson(json); });
}

QCoro::Task<> SharedPreferencesCapturePreferencesStore::write(CapturePreferences preferences) {
    // The local copy keeps the store alive while the coroutine is suspended, even if this object
    // goes away.
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto writing = store->setString(kKey, jsonText(preferences.toJson()));
    if (!co_await std::move(writing))
        throw AppException::storage(QStringLiteral("capture preferences were not written to storage"));
}

QCoro::Task<SnoozeState> SharedPreferencesSnoozeStore::read() {
    co_return readOr(
        *m_store, kKey, SnoozeState::inactive,
        QStringLiteral("[SnoozeStore] failed to decode persisted state, falling back to inactive"),
        [](const Json& json) { return SnoozeState::fromJson(json); });
}

QCoro::Task<> SharedPreferencesSnoozeStore::write(SnoozeState state) {
    const std::shared_ptr<PreferenceStore> store = m_store;
    // Inactive is stored as the absence of the key; read finds nothing there and returns its
    // inactive default, so the two agree.
    if (state.isInactiveRecord()) {
        auto removing = store->remove(kKey);
        if (!co_await std::move(removing))
            throw AppException::storage(QStringLiteral("snooze state was not cleared from storage"));
        co_return;
    }
    auto writing = store->setString(kKey, jsonText(state.toJson()));
    if (!co_await std::move(writing))
        throw AppException::storage(QStringLiteral("snooze state was not written to storage"));
}

QCoro::Task<std::optional<WindowPosition>> SharedPreferencesWindowPositionStore::read() {
    co_return readOr(*m_store, kKey, std::optional<WindowPosition>{},
                     QStringLiteral("[WindowPositionStore] failed to decode persisted position"),
                     [](const Json& json) { return WindowPosition::fromJson(json); });
}

QCoro::Task<> SharedPreferencesWindowPositionStore::write(WindowPosition position) {
    const std::shared_ptr<PreferenceStore> store = m_store;
    auto writing = store->setString(kKey, jsonText(position.toJson()));
    // A false answer is dropped here, so a position that was not saved raises no exception, unlike
    // the two records above.
    co_await std::move(writing);
}

} // namespace korvel
