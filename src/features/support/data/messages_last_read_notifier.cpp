/*
 * Takes its first state from the stored last-read time, then on markRead publishes the clock's
 * time before handing the same instant to a write it does not wait for.
 */
#include "features/support/data/messages_last_read_notifier.h"

#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>

namespace korvel {

namespace {

Instant storedLastRead(PreferenceStore& preferences)
{
    try {
        if (const std::optional<qint64> ms = preferences.getInt(QString::fromLatin1(MessagesLastReadNotifier::storageKey)))
            return fromMillisecondsSinceEpoch(*ms);
    } catch (const std::exception& error) {
        appLogger().warning(QStringLiteral("MessagesLastRead: unreadable: ") + QString::fromUtf8(error.what()));
    }
    // Reached when nothing is stored as well as after a failed read.
    return Instant{};
}

} // namespace

// The base is initialised first, so the stored time is read through preferences before the pointer
// is moved into m_preferences; it must not be null.
MessagesLastReadNotifier::MessagesLastReadNotifier(std::shared_ptr<PreferenceStore> preferences,
                                                   std::shared_ptr<const Clock> clock, QObject* parent)
    : StateNotifier(storedLastRead(*preferences), parent)
    , m_preferences(std::move(preferences))
    , m_clock(std::move(clock))
{
}

void MessagesLastReadNotifier::markRead()
{
    const Instant now = m_clock->now();
    setState(now);
    // The write is queued with the store, which finishes it before it goes.
    detach(m_preferences->setInt(QString::fromLatin1(storageKey), toMillisecondsSinceEpoch(now)),
           QCoreApplication::instance());
}

} // namespace korvel
