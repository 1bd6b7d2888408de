#pragma once

#include "features/executions/domain/execution_acceptor.h"
#include "features/executions/domain/launch_at_login_notice.h"
#include "features/executions/domain/mixed_batch_store.h"
#include "features/executions/domain/playlist_execution_starter.h"
#include "features/source_execution/domain/source_execution_acceptance.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

namespace korvel {

class PendingHeroChoices;

// The process's durable executions as the screens use them: they hand it
// selections, set stored executions going, and learn from its signals what
// it accepted, refused or waits for.
class ExecutionEnginePort : public QObject,
                            public ExecutionAcceptor,
                            public PlaylistExecutionStarter,
                            public MixedBatchStore {
    Q_OBJECT
public:
    using QObject::QObject;

    // Completes once the execution's preparation is idle.
    virtual QCoro::Task<> runPlaylistExecution(QString executionId) = 0;
    // The pending choices of automatic single starts, by execution id.
    virtual const std::shared_ptr<PendingHeroChoices>& pendingHeroChoices() const = 0;
    // The live-watch notice, for the flows that show it.
    virtual const std::shared_ptr<LaunchAtLoginNotice>& launchAtLogin() const = 0;
    virtual const QString& productName() const = 0;

Q_SIGNALS:
    // A stored playlist execution from the URL field's sheet.
    void playlistAccepted(const QString& sourceUrl);
    // Accepting or storing failed; the message is the user's to read.
    void acceptFailed(const QString& message);
    // A picked source was stored: `count` entries, the field emptied when
    // `clearInput`, and a live watch that needs the app running at login
    // when `needsLaunchAtLogin`.
    void selectionAccepted(int count, bool clearInput, bool needsLaunchAtLogin);
    // Storing a picked source failed, for the reason the message key names.
    void selectionFailed(const QString& messageKey);
    // An automatic single start waits for the user to choose its format.
    void heroChoiceAwaited(const QString& executionId);
    // A preparation step of the execution, or the recovery after the gate
    // reopened ("admission-recovery"), failed; it is logged too.
    void preparationFailed(const QString& label);
};

} // namespace korvel
