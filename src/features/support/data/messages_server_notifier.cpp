#include "features/support/data/messages_server_notifier.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>

namespace korvel {

MessagesServerNotifier::MessagesServerNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier(preferences->getBool(QString::fromLatin1(storageKey)).value_or(false), parent)
    , m_preferences(std::move(preferences))
{
}

void MessagesServerNotifier::record(bool served)
{
    // Written even when unchanged: the stored mark is what the next start reads.
    setState(served);
    // The write is queued with the store, which finishes it before it goes.
    detach(m_preferences->setBool(QString::fromLatin1(storageKey), served), QCoreApplication::instance());
}

} // namespace korvel
