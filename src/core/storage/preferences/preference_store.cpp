/*
 * Serves reads from memory and sends each change to the backend as a complete list of entries. A
 * setter changes memory first and then awaits the save, so getters see the new value at once, and
 * a refused or failed save does not take it back. Values live in a hash and their order in a
 * separate key list; put() keeps the two in step, and both loading and setting go through it.
 */
#include "core/storage/preferences/preference_store.h"

#include "core/storage/preferences/json_file_preference_backend.h"

#include <QDir>

namespace korvel {

namespace {
// An absent key gives an empty result, but a value of another type throws, so callers can tell
// "not set" from "set as something else".
template <class T>
std::optional<T> typedRead(const QHash<QString, PreferenceValue>& values, const QString& key,
                           const char* expected) {
    const auto it = values.constFind(key);
    if (it == values.constEnd())
        return std::nullopt;
    if (const T* value = std::get_if<T>(&*it))
        return *value;
    throw PreferenceTypeException(key, QString::fromLatin1(expected));
}
} // namespace

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceBackend> backend)
    : m_backend(std::move(backend)) {}

PreferenceStore::~PreferenceStore() = default;

QCoro::Task<std::shared_ptr<PreferenceStore>>
PreferenceStore::open(std::unique_ptr<PreferenceBackend> backend) {
    // Shared ownership must exist before reload(), which checks a weak pointer to the store:
    // without it the pointer would count as expired and the loaded entries would be dropped. If
    // the load throws, the caller gets the exception and no store.
    auto store = std::make_shared<PreferenceStore>(std::move(backend));
    co_await store->reload();
    co_return store;
}

QCoro::Task<std::shared_ptr<PreferenceStore>> PreferenceStore::openInFolder(const QString& supportFolder) {
    return open(std::make_unique<JsonFilePreferenceBackend>(
        QDir(supportFolder).filePath(JsonFilePreferenceBackend::fileName)));
}

std::optional<QString> PreferenceStore::getString(const QString& key) const {
    return typedRead<QString>(m_values, key, "String");
}

std::optional<bool> PreferenceStore::getBool(const QString& key) const {
    return typedRead<bool>(m_values, key, "bool");
}

std::optional<qint64> PreferenceStore::getInt(const QString& key) const {
    return typedRead<qint64>(m_values, key, "int");
}

// A stored integer is widened, so 3 reads as 3.0; beyond 2^53 the result may be rounded. The
// reverse does not hold: getInt() throws on a stored 3.0.
std::optional<double> PreferenceStore::getDouble(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        if (const qint64* whole = std::get_if<qint64>(&*it))
            return static_cast<double>(*whole);
    return typedRead<double>(m_values, key, "double");
}

std::optional<QStringList> PreferenceStore::getStringList(const QString& key) const {
    return typedRead<QStringList>(m_values, key, "List<String>");
}

// Returns the value whatever its type, so unlike the typed getters it does not throw on a
// mismatch.
OptionalPreference PreferenceStore::get(const QString& key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool PreferenceStore::containsKey(const QString& key) const {
    return m_values.contains(key);
}

QStringList PreferenceStore::getKeys() const {
    return m_order;
}

QCoro::Task<bool> PreferenceStore::setString(const QString& key, const QString& value) {
    return set(key, PreferenceValue(value));
}

QCoro::Task<bool> PreferenceStore::setBool(const QString& key, bool value) {
    return set(key, PreferenceValue(value));
}

QCoro::Task<bool> PreferenceStore::setInt(const QString& key, qint64 value) {
    return set(key, PreferenceValue(value));
}

QCoro::Task<bool> PreferenceStore::setDouble(const QString& key, double value) {
    return set(key, PreferenceValue(value));
}

QCoro::Task<bool> PreferenceStore::setStringList(const QString& key, const QStringList& value) {
    return set(key, PreferenceValue(value));
}

// Goes through set() with no value, so a save is made even when the key was not there.
QCoro::Task<bool> PreferenceStore::remove(const QString& key) {
    return set(key, std::nullopt);
}

QCoro::Task<bool> PreferenceStore::set(const QString& key, OptionalPreference value) {
    // The key is a reference owned by the caller, so it is used here, before the first suspension,
    // and not after it.
    put(key, std::move(value));
    // The snapshot is taken now, so overlapping saves land in call order.
    auto save = m_backend->save(entries());
    // No member is used after this await, so the coroutine can finish even if the store is gone by
    // then.
    const bool stored = co_await std::move(save);
    co_return stored;
}

QCoro::Task<> PreferenceStore::reload() {
    const std::weak_ptr<PreferenceStore> alive = weak_from_this();
    auto load = m_backend->load();
    const PreferenceEntries loaded = co_await std::move(load);
    // Skipped when the store was destroyed during the load. If the load throws, this is not
    // reached and the current entries stay.
    if (!alive.expired())
        replaceAll(loaded);
}

// Keeps each key of the hash exactly once in the order list. With order a, b, setting a again
// leaves a, b; removing a and then setting it gives b, a.
void PreferenceStore::put(const QString& key, OptionalPreference value) {
    if (!value) {
        // Searches the list just when the hash really held the key.
        if (m_values.remove(key))
            m_order.removeOne(key);
        return;
    }
    if (!m_values.contains(key))
        m_order.append(key);
    m_values.insert(key, std::move(*value));
}

PreferenceEntries PreferenceStore::entries() const {
    PreferenceEntries result;
    result.reserve(m_order.size());
    for (const QString& key : m_order)
        result.emplace_back(key, m_values.value(key));
    return result;
}

void PreferenceStore::replaceAll(const PreferenceEntries& entries) {
    // Cleared first, or keys absent from the new entries would survive. Should a key occur twice
    // in them, it keeps its first position and its last value.
    m_order.clear();
    m_values.clear();
    for (const auto& [key, value] : entries)
        put(key, value);
}

} // namespace korvel
