#pragma once

#include "core/utils/json.h"
#include "features/ytdlp/data/recovery/youtube_download_identity.h"
#include "features/ytdlp/data/recovery/youtube_recovery_checkpoint.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One failed process attempt of a YouTube download that left partial media.
struct YouTubeRecoveryAttemptReceipt {
    qint64 processAttemptIndex = 0;
    QString authMode;
    qint64 policyRevision = 1;
    QString executionKey;
    QString engineRevision;
    qint64 partialBytes = 0;
    YouTubeDownloadIdentity identity;
    QString transport = QStringLiteral("direct");
    QList<YouTubeRecoveryCheckpointEntry> checkpoints;
    std::optional<bool> locatorRefreshEligible;

    Json toJson() const;
    static std::optional<YouTubeRecoveryAttemptReceipt> tryFromJson(const Json& json);
    bool operator==(const YouTubeRecoveryAttemptReceipt&) const = default;
};

// The failed attempts of one recovery chain of one download, kept in the
// download's workspace. It decides whether a later attempt may resume from
// the checkpoints, refresh the stream locator or fall back to HLS.
struct YouTubeRecoveryReceipt {
    static constexpr qint64 maxBytes = 524'288;
    static constexpr int maxAttempts = 8;
    static inline const QString fileName = QStringLiteral(".youtube-recovery-receipt.json");
    // Followed by the index of the staged receipt's last attempt.
    static inline const QString stagingPrefix = QStringLiteral(".youtube-recovery-receipt.json.write-");

    qint64 operationId = 0;
    QString recoveryChainId;
    QString tempDirectory;
    QList<YouTubeRecoveryAttemptReceipt> attempts;

    Json toJson() const;

    // The valid receipt of the workspace after reconciling a staged write
    // that a crash left behind; none for anything that cannot be validated.
    static QCoro::Task<std::optional<YouTubeRecoveryReceipt>> read(QString workspace);
    // Records one more attempt and gives the new receipt; none when it refuses
    // (a state it cannot validate is never overwritten).
    static QCoro::Task<std::optional<YouTubeRecoveryReceipt>>
    appendAttemptAtomic(YouTubeRecoveryAttemptReceipt attempt, QString workspace, qint64 operationId,
                        QString recoveryChainId);

    // Direct attempts recorded for the auth mode (its name as recorded).
    int failedAttemptsForAuthMode(const QString& authMode) const;
    int locatorRefreshesUsedForAuthMode(const QString& authMode) const;
    bool canRefreshLocatorForAuthMode(const QString& authMode) const;
    bool hasFailedHlsFallback() const;

    bool operator==(const YouTubeRecoveryReceipt&) const = default;
};

} // namespace korvel
