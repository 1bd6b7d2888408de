#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/binary_info.h"
#include "core/utils/process/process_cancellation.h"
#include "core/binaries/tools_http.h"
#include "core/binaries/verify_hook.h"
#include "core/platform/clock.h"
#include "core/utils/async/lifetime.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>
#include <vector>

namespace korvel {

class TimerSource;

// Brings one build of a tool into the tools folder: candidates in order,
// resumable partial files, size and pinned SHA-256 checks, extraction and an
// install that never leaves a half-replaced tool. Never throws: every failure
// ends in one error event.
class BinaryDownloader final {
public:
    struct Options {
        ToolsHttp http;
        std::shared_ptr<TimerSource> timers;
        // Names the folders of unpacked one-dir builds; the system clock when none.
        std::shared_ptr<const Clock> clock;
        std::chrono::milliseconds headLimit = std::chrono::seconds(30);
        std::chrono::milliseconds stallLimit = std::chrono::seconds(45);
        std::chrono::milliseconds redirectLimit = std::chrono::seconds(10);
        std::vector<std::chrono::milliseconds> retryPauses{std::chrono::seconds(2), std::chrono::seconds(5)};
    };

    explicit BinaryDownloader(Options options);

    // The stream of events: starting, downloading..., at most one extracting,
    // then exactly one completed or error. A cancelled download sends nothing
    // more after the cancel.
    QCoro::Task<void> download(BinaryInfo info, QString binDir, VerifyHook verify, ProgressSink sink,
                               std::shared_ptr<ProcessCancellation> cancellation = {});

    // The partial file of a build for a URL.
    static QString partialFileName(const BinaryInfo& info, const QString& url);

private:
    struct CandidateOutcome {
        bool keepPartial = false;
    };
    struct FetchFailure;
    using Cancellation = std::shared_ptr<ProcessCancellation>;

    QCoro::Task<void> downloadCandidate(QString url, BinaryInfo info, CandidateOutcome& outcome,
                                        std::vector<std::chrono::milliseconds> pauses, QString binDir,
                                        VerifyHook verify, ProgressSink sink, Cancellation cancellation);
    QCoro::Task<void> install(BinaryInfo info, QString partial,
                              QString binDir, VerifyHook verify, ProgressSink sink);
    QCoro::Task<void> fetchToFile(QString url, QString partial, bool resume,
                                  std::vector<std::chrono::milliseconds> pauses, ProgressSink sink,
                                  Cancellation cancellation);
    QCoro::Task<void> fetchAttempt(QString url, QString partial, bool resume, ProgressSink sink,
                                   Cancellation cancellation);
    QCoro::Task<void> copyLocalFile(QString url, QString partial, ProgressSink sink);
    QCoro::Task<QUrl> resolveRedirects(QUrl url);
    void cleanupFailedCandidate(const BinaryInfo& info, const QString& url, const QString& binDir,
                                const CandidateOutcome& outcome);

    Options m_options;
    LifetimeScope m_scope;
};

} // namespace korvel
