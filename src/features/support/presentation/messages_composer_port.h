#pragma once

#include "core/errors/result.h"
#include "core/services/backend/backend_service.h"
#include "features/support/domain/incident_rules.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace korvel {

// What the messages composer asks of the rest of the application: the
// failures it may attach, the download list, the log, the desk, the ticket
// poll, the analytics and the language.
class MessagesComposerPort {
public:
    virtual ~MessagesComposerPort() = default;
    // The failure section's failed downloads; the composer's `failuresChanged` says when they move.
    virtual QList<FailedRow> failedRows() const = 0;
    // Builds the row's card and opens the panel with it.
    virtual void talkAbout(const FailedRow& row) = 0;
    // The title of a download in the list; none when it is not there.
    virtual std::optional<QString> downloadTitle(qint64 id) const = 0;
    // The end of today's log, scrubbed; empty when it cannot be read.
    virtual QCoro::Task<QString> recentLogs() = 0;
    virtual QCoro::Task<Result<ConversationThreadDto>> send(ConversationMessageRequest message) = 0;
    // Puts the thread under the ticket poll's watch.
    virtual QCoro::Task<> watchThread(QString threadId, QString latestSupportMessageId) = 0;
    virtual void trackDiagnostic(const QString& event, const QVariantMap& properties) = 0;
    // The UI locale's language tag, such as "en-US".
    virtual QString languageTag() const = 0;
    // A site as people name it ("YouTube" for "youtube").
    virtual QString siteLabel(const QString& site) const = 0;
};

} // namespace korvel
