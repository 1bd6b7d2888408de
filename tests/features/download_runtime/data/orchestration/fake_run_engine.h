#pragma once

#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"

#include <QList>
#include <QSet>
#include <functional>

namespace korvel::test {

// An engine whose attempts play scripted events: each call of
// downloadWithProgress takes the next script, which fills the attempt's
// stream (and may keep it open for the test to feed).
class FakeRunEngine final : public YtDlpRunEngine {
public:
    using Script = std::function<void(YtDlpEventStream& stream, const YtDlpDownloadRequest& request)>;

    QList<Script> scripts;
    QList<YtDlpDownloadRequest> requests;
    QList<std::shared_ptr<YtDlpEventStream>> streams;
    QList<std::pair<qint64, bool>> cancels;
    QList<YouTubeAttemptOutcome> outcomes;
    std::optional<QString> ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    bool ffmpegRepairs = true;
    bool policyThrows = false;
    bool awaitingOutputSlot = false;
    QSet<qint64> ownedIds;
    YouTubeAttemptPolicy policy = YouTubeAttemptPolicy::builtin(QStringLiteral("2023.03.04"));
    QString worstCaseWorkspace = QStringLiteral("/tmp/korvel_downloads/9999999999999_99999");

    std::shared_ptr<YtDlpEventStream> downloadWithProgress(YtDlpDownloadRequest request) override;
    QCoro::Task<bool> cancelByDownloadId(qint64 downloadId, bool preserveWorkspace) override;
    bool isAwaitingMediaOutputSlot(qint64) const override { return awaitingOutputSlot; }
    bool ownsDownloadWork(qint64 id) const override { return ownedIds.contains(id); }
    bool prepareRetryAfterCancellation(qint64 id) override { return !ownedIds.contains(id); }
    QCoro::Task<bool> discardTempDownload(qint64, QString) override;
    void emitYouTubeAttemptOutcome(const YouTubeAttemptOutcome& outcome) override {
        outcomes.append(outcome);
    }
    QCoro::Task<YouTubeAttemptPolicy> resolveYouTubeAttemptPolicy() override;
    std::optional<QString> ffmpegPath() const override { return ffmpeg; }
    QCoro::Task<bool> ensureFFmpegOrRepair() override;
    std::optional<QString> installedVersion() const override { return QStringLiteral("2023.03.04"); }
    QString worstCaseIsolatedTempDir() const override { return worstCaseWorkspace; }
};

// Scripts of whole attempts.
FakeRunEngine::Script completesWith(QString outputPath);
FakeRunEngine::Script failsWith(YtDlpException error);
FakeRunEngine::Script endsWith(YtDlpProgressEvent terminal);
// A YouTube download in `workspace` that fails with a 403 and a resumable
// partial, fails the locator refresh's progress guard, then completes at
// `output` as the isolated HLS attempt.
QList<FakeRunEngine::Script> youtubeHlsFallbackScripts(const QString& workspace, const QString& output);

} // namespace korvel::test
