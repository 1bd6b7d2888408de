/*
 * Forwards reads to the preference store and tracks unfinished writes per key, so that a refused
 * value can be taken back. The in-flight table holds, for each key being written, the number of
 * pending writes and the value to fall back to; the entry goes when the last write ends.
 */
#include "core/storage/preferences/refusal_safe_preferences.h"

#include "core/errors/result.h"
#include "core/storage/preferences/preference_store.h"

namespace korvel {

RefusalSafePreferences::RefusalSafePreferences(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

std::optional<QString> RefusalSafePreferences::getString(const QString& key) const {
    return m_store->getString(key);
}
std::optional<bool> RefusalSafePreferences::getBool(const QString& key) const {
    return m_store->getBool(key);
}
std::optional<qint64> RefusalSafePreferences::getInt(const QString& key) const {
    return m_store->getInt(key);
}
std::optional<QStringList> RefusalSafePreferences::getStringList(const QString& key) const {
    return m_store->getStringList(key);
}
OptionalPreference RefusalSafePreferences::get(const QString& key) const {
    return m_store->get(key);
}
bool RefusalSafePreferences::containsKey(const QString& key) const {
    return m_store->containsKey(key);
}
QStringList RefusalSafePreferences::getKeys() const {
    return m_store->getKeys();
}
QCoro::Task<> RefusalSafePreferences::reload() {
    return m_store->reload();
}

// A key without an entry gives a default InFlight, so the answer is 0 and nothing is inserted.
int RefusalSafePreferences::pendingWrites(const QString& key) const {
    return m_inFlight->value(key).pending;
}

QCoro::Task<bool> RefusalSafePreferences::remove(QString key) {
    return write(std::move(key), std::nullopt);
}

// Key and value are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<bool> RefusalSafePreferences::write(QString key, OptionalPreference value) {
    const std::shared_ptr<PreferenceStore> store = m_store;
    const std::shared_ptr<InFlightTable> inFlight = m_inFlight;
    const auto existing = inFlight->constFind(key);
    // Read before store->set, which changes the view at once. Overlapping writes share the first
    // one's fallback: with 1 stored and 2 and 3 pending, refusing 2 leaves 3 in view, and refusing
    // 3 as well brings back 1.
    OptionalPreference restore = existing != inFlight->constEnd() ? existing->stored : store->get(key);
    inFlight->insert(key, {existing != inFlight->constEnd() ? existing->pending + 1 : 1, std::move(restore)});

    const Caught<bool> stored = co_await caught(store->set(key, value));
    const bool accepted = stored.dataOrNull().value_or(false);

    if (accepted) {
        (*inFlight)[key].stored = value;
    } else if (store->get(key) == value) {
        // Only our own value is taken back; a newer write of the key stays.
        const OptionalPreference back = (*inFlight)[key].stored;
        // An error while putting back is dropped, so the caller still gets the outcome of its own
        // write.
        try {
            co_await store->set(key, back);
        } catch (...) {
        }
    }
    // Looked up again because other writes may have changed the table during the awaits, which
    // would invalidate an earlier reference.
    InFlight& finished = (*inFlight)[key];
    if (finished.pending <= 1)
        inFlight->remove(key);
    else
        --finished.pending;
    if (stored.isFailure())
        std::rethrow_exception(stored.exceptionOrNull());
    co_return accepted;
}

} // namespace korvel
