/*
 * Adapts a shared PreferenceStore to the StringListStore interface: reads pass straight through,
 * while the two writes await the store's yes-or-no answer and turn a no into a PlainException
 * naming the key.
 */
#include "features/youtube_search/data/preference_string_list_store.h"

#include "core/errors/app_exception.h"
#include "core/storage/preferences/preference_store.h"

namespace korvel {

namespace {

// A false answer would otherwise be lost, since the write tasks return no value.
void requireStored(bool stored, const QString& key) {
    if (!stored)
        throw PlainException(QStringLiteral("The preference \"%1\" could not be stored").arg(key));
}

} // namespace

PreferenceStringListStore::PreferenceStringListStore(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

std::optional<QStringList> PreferenceStringListStore::getStringList(const QString& key) const {
    return m_store->getStringList(key);
}

QCoro::Task<> PreferenceStringListStore::setStringList(const QString& key, QStringList value) {
    // The coroutine frame holds its own reference, so the store outlives the suspension even if
    // this object is destroyed meanwhile.
    const std::shared_ptr<PreferenceStore> store = m_store;
    requireStored(co_await store->setStringList(key, value), key);
}

QCoro::Task<> PreferenceStringListStore::remove(const QString& key) {
    const std::shared_ptr<PreferenceStore> store = m_store;
    requireStored(co_await store->remove(key), key);
}

} // namespace korvel
