#include "features/support/data/messages_server_notifier.h"

#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>

namespace korvel {

namespace {

QCoro::Task<> store(std::shared_ptr<PreferenceStore> preferences, bool served)
{
    auto writing = preferences->setBool(QString::fromLatin1(MessagesServerNotifier::storageKey), served);
    co_await std::move(writing);
}

} // namespace

MessagesServerNotifier::MessagesServerNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier(preferences->getBool(QString::fromLatin1(storageKey)).value_or(false), parent)
    , m_preferences(std::move(preferences))
{
}

void MessagesServerNotifier::record(bool served)
{
    if (served == state())
        return;
    setState(served);
    detach(store(m_preferences, served), QCoreApplication::instance());
}

} // namespace korvel
