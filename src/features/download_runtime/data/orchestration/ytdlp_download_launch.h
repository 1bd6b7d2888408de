#pragma once

#include "core/errors/result.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_context.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_services.h"
#include "features/download_model/domain/entities/retry_download_plan.h"

#include <QCoroTask>

namespace korvel {

// The last step of a yt-dlp start: names the output file, writes the
// execution plan, creates the row, admits it to a slot or parks it in the
// queue, and hands the engine run to its attempt monitor without waiting.
class YtDlpDownloadLaunch final {
public:
    explicit YtDlpDownloadLaunch(YtDlpRunServices services);

    // The row as created (pending) when its engine runs, or the queued row.
    // `platform` is the start's, of the page the plan fetches from.
    QCoro::Task<Result<DownloadEntity>> launch(StartDownloadRequest request, YtdlpFormatPlan plan,
                                               CookieBrowserChoice cookies, VideoPlatform platform);

    // Admission of a new row of any route: queued when asked, else through
    // the slot service (one-shot starts skip it), else straight to downloading.
    QCoro::Task<Result<DownloadEntity>> prepareNewDownload(DownloadEntity row, bool oneShot, bool startQueued,
                                                           bool contentBlind = false);
    QCoro::Task<Result<DownloadEntity>> parkInQueue(DownloadEntity row, bool contentBlind);

    static RetryDownloadPlan executionPlanFor(const StartDownloadRequest& request,
                                              const YtdlpFormatPlan& plan);
    // The platform's own selector adjustments (Reddit serves its video over HLS).
    static void adjustForPlatform(YtdlpFormatPlan& plan, VideoPlatform platform, bool isAudio);

private:
    YtDlpRunServices m_services;
};

} // namespace korvel
