/*
 * Remembers which failures the user dismissed, as a set for lookups and a list that keeps the
 * order for storage. Both are filled from the preferences at construction and must change
 * together. Each change updates memory, emits the signal and only then writes, so a failed write
 * throws while the change in memory stays.
 */
#include "features/support/data/dismissed_failures_store.h"

#include "core/storage/preferences/preference_store.h"
#include "core/storage/preferences/preference_value.h"

#include <stdexcept>

namespace korvel {

namespace {

// A stored value of another type counts as an empty list.
QStringList storedList(const PreferenceStore& preferences)
{
    try {
        return preferences.getStringList(DismissedFailuresStore::kPreferenceKey).value_or(QStringList());
    } catch (const PreferenceTypeException&) {
        return {};
    }
}

} // namespace

DismissedFailuresStore::DismissedFailuresStore(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
    if (!m_preferences)
        throw std::invalid_argument("DismissedFailuresStore needs its preferences");
    const QStringList stored = storedList(*m_preferences);
    // Entries that are not decimal ids are dropped.
    for (const QString& entry : stored) {
        bool ok = false;
        const qint64 id = entry.toLongLong(&ok, 10);
        // Repeats are dropped as well: stored entries `7`, `x`, `7`, `3` load as 7, 3.
        if (ok && !m_order.contains(id))
            m_order.append(id);
    }
    m_ids = QSet<qint64>(m_order.begin(), m_order.end());
}

QCoro::Task<> DismissedFailuresStore::dismiss(QList<qint64> ids)
{
    for (const qint64 id : ids) {
        if (m_ids.contains(id))
            continue;
        m_ids.insert(id);
        m_order.append(id);
    }
    // Emitted even when every id was already dismissed.
    Q_EMIT changed();
    QStringList stored;
    stored.reserve(m_order.size());
    for (const qint64 id : std::as_const(m_order))
        stored.append(QString::number(id));
    // Nothing after the wait uses a member, and the frame holds the preferences, so the store may
    // be destroyed during the write.
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    const bool written = co_await preferences->setStringList(kPreferenceKey, stored);
    if (!written)
        throw std::runtime_error("the dismissed failures could not be stored");
}

QCoro::Task<> DismissedFailuresStore::restoreAll()
{
    m_ids.clear();
    m_order.clear();
    Q_EMIT changed();
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    const bool removed = co_await preferences->remove(kPreferenceKey);
    if (!removed)
        throw std::runtime_error("the dismissed failures could not be removed");
}

} // namespace korvel
