/*
 * Puts a kept partial file and the receipt that describes it into a workspace, so a test can begin
 * from an attempt that already failed.
 */
#pragma once

#include "features/ytdlp/data/recovery/youtube_recovery_receipt.h"
#include "support/task_wait.h"
#include "support/test_files.h"

#include <QDir>
#include <QTest>

namespace korvel::test {

// One failed attempt of the chain "chain-0001" that kept a checkpoint of
// `working` in `workspace`, as the engine records it.
inline void recordCheckpoint(const QString& workspace, qint64 id, const QString& working, const QByteArray& kept,
                             const QString& authMode = QStringLiteral("anonymous"), qint64 processAttemptIndex = 0) {
    // A working name of "a.mp4" gives "a.mp4.korvel-checkpoint"; the receipt stores both names
    // relative to the workspace.
    const QString checkpoint = working + QStringLiteral(".korvel-checkpoint");
    writeFile(QDir(workspace).filePath(checkpoint), kept);
    YouTubeRecoveryAttemptReceipt attempt;
    attempt.processAttemptIndex = processAttemptIndex;
    attempt.authMode = authMode;
    attempt.executionKey = QStringLiteral("key");
    attempt.engineRevision = QStringLiteral("yt-dlp:2023.03.04:no-pot");
    // Both sizes in the receipt come from the bytes written above, so they match the file on disk.
    attempt.partialBytes = kept.size();
    attempt.identity.videoId = QStringLiteral("abcdefghijk");
    attempt.identity.formats << YouTubeSelectedFormatIdentity{"137", "direct_http", "mp4", "avc1", "none"};
    attempt.checkpoints << YouTubeRecoveryCheckpointEntry{working, checkpoint, kept.size()};
    // On failure this returns from the helper only; the calling test goes on.
    QVERIFY(waitTask(YouTubeRecoveryReceipt::appendAttemptAtomic(attempt, workspace, id, QStringLiteral("chain-0001"))));
}

} // namespace korvel::test
