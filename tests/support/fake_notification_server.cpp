/*
 * Records notifications and hands out their ids, and reports a closing by signal at once.
 */
#include "support/fake_notification_server.h"

namespace korvel::test {

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    calls.append({appName, replacesId, summary, body, actions, hints});
    // Replacing 4 answers 4 and uses up no id; new ones get 1, then 2.
    return replacesId != 0 ? replacesId : nextId++;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closedIds.append(id);
    Q_EMIT NotificationClosed(id, 3);
}

} // namespace korvel::test
