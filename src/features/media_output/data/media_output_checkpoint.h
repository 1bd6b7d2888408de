#pragma once

#include "core/utils/json.h"
#include "features/media_output/data/media_checkpoint_outcome.h"
#include "features/media_output/domain/media_source_bundle.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace korvel {

class Latch;

enum class MediaRecovery {
    absent,
    processSources,
    deliverVerifiedOutput,
    reconcileDelivery,
    delivered,
    reacquireSources,
    invalid
};
QString toString(MediaRecovery value);

struct MediaRetentionState {
    qint64 bytes = 0;
    bool canClean = false;
    bool delivered = false;
    bool retired = false;
};

struct MediaCleanupResult {
    qint64 reclaimedBytes = 0;
    qint64 retainedBytes = 0;
    bool blocked = false;
};

struct MediaCheckpointOutput {
    QString name;
    std::optional<QString> deliveredName;
    qint64 bytes = 0;
};

// The crash-safe journal of one download's post-processing, as seen by the
// holder of its lease. Every step is a new revision file that is accepted
// only as a legal successor of the one before.
class MediaOutputCheckpoint final : public std::enable_shared_from_this<MediaOutputCheckpoint> {
public:
    static inline const QString kStateFolder = QStringLiteral(".dunvale-output-state");
    static constexpr int kMaxEntries = 513;
    static constexpr int kMaxRevisionFiles = 258;
    static constexpr qint64 kMaxRevisionBytes = 262'144;

    using Action = std::function<QCoro::Task<>(std::shared_ptr<MediaOutputCheckpoint>)>;

    // One holder per workspace: in this process through a set of link-resolved
    // paths, across processes through a non-waiting exclusive lock on ".lock".
    static QCoro::Task<> withLease(QString workspace, qint64 downloadId, Action action);
    static QCoro::Task<bool> hasState(QString workspace);
    static QCoro::Task<bool> hasCheckpoint(QString workspace);

    ~MediaOutputCheckpoint();

    const QString& workspace() const { return m_workspace; }
    const QString& stateDirectory() const { return m_stateDirectory; }
    qint64 downloadId() const { return m_downloadId; }

    // Stages, recovery and delivery.
    QCoro::Task<> create(MediaSourceBundle bundle);
    QCoro::Task<> beginProcessing();
    QCoro::Task<MediaSourceBundle> processingBundle();
    QCoro::Task<> recordEditedBundle(MediaSourceBundle edited);
    // Discards an edit whose files can no longer be trusted, so it is made
    // again from the frozen sources; false when nothing was discarded.
    QCoro::Task<bool> restartDamagedEdit();
    QCoro::Task<> recordVerifiedBase(QStringList names, MediaCheckpointOutcome outcome);
    QCoro::Task<> recordVerifiedOutputs(QStringList names, MediaCheckpointOutcome outcome);
    QCoro::Task<> confirmWritersStopped();
    QCoro::Task<bool> writersConfirmedStopped();
    QCoro::Task<> beginDelivery(QString destination, QStringList names);
    QCoro::Task<> confirmDelivered(QString destination);
    QCoro::Task<QList<MediaCheckpointOutput>> outputs(QString destination);
    QCoro::Task<std::optional<MediaCheckpointOutcome>> outcome();
    QCoro::Task<MediaRecovery> recover(QString destination);
    QCoro::Task<bool> recordsRetiredSources();
    QCoro::Task<bool> recordsFinishedDelivery();

    // Items of an independent collection, one writer at a time.
    QCoro::Task<> beginIndependentItem(QString item);
    QCoro::Task<MediaCheckpointOutcome> finishIndependentOutputs();
    QCoro::Task<std::optional<MediaCheckpointOutcome>> independentOutcome(QString item);

    // Retention.
    QCoro::Task<> registerScratch(QString folder);
    QCoro::Task<MediaRetentionState> retentionState();
    // Deletes the scratch files and, when retiring, the owned files that are
    // still exactly as recorded; never while a writer may run.
    QCoro::Task<MediaCleanupResult> cleanupRetention(bool retire);

    // The latest revision, validated with its whole history; none when empty.
    QCoro::Task<std::optional<Json>> read();

private:
    MediaOutputCheckpoint(QString workspace, QString stateDirectory, qint64 downloadId);

    void checkLease() const;
    // Ends the lease; the mutation still running, if any, to wait for.
    std::shared_ptr<Latch> endLease();
    QCoro::Task<> append(Json revision);
    // Validates the revision against the latest one and writes it as the next.
    QCoro::Task<> writeNextRevision(Json revision);
    QCoro::Task<> advance(Json current, QString stage, Json changes);
    QCoro::Task<Json> required(std::set<QString> stages);
    QCoro::Task<bool> matches(Json fingerprints);
    QCoro::Task<bool> requiredSourcesMatch(Json revision);
    QCoro::Task<std::optional<QString>> deliveredMismatch(Json revision, QString destination);
    QCoro::Task<> recordOutputs(QStringList names, MediaCheckpointOutcome outcome, bool base);
    QCoro::Task<> recordIndependentOutput(Json latest, QStringList names, MediaCheckpointOutcome outcome);
    // Whether the item has a result whose output is still intact.
    QCoro::Task<bool> itemDone(Json revision, QString item);
    QStringList scratchFiles(const Json& revision) const;

    QString m_workspace;
    QString m_stateDirectory;
    qint64 m_downloadId;
    bool m_leaseActive = true;
    std::shared_ptr<Latch> m_pendingMutation;
};

} // namespace korvel
