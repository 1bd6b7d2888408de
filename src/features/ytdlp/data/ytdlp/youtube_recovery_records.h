#pragma once

#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"

namespace korvel {

// The YouTube recovery records of a workspace as the runs use them. A failed
// attempt of a recovery chain that left partial media keeps checkpoints of
// its working files and is appended to the recovery receipt with the
// identity yt-dlp recorded; the chain's next attempt starts from that
// checkpoint only when it runs the same way (auth mode, policy revision,
// execution key) and fetches exactly the recorded formats. An attempt of no
// chain resumes a workspace whose receipt belongs to the download.
class YouTubeRecoveryRecords final : public YtDlpRecoveryRecords {
public:
    // Throws YtDlpException "The saved YouTube recovery state could not be
    // validated." when the recorded state does not match the attempt or the
    // kept checkpoint cannot be put back.
    QCoro::Task<YtDlpRecoveryResume> attemptStarting(YtDlpRecoveryAttempt attempt) override;
    QCoro::Task<QVariantMap> attemptFailed(YtDlpRecoveryAttempt attempt, qint64 partialBytes,
                                           bool refusedWithHttp403) override;
    QCoro::Task<QStringList> selectedFormats(YtDlpRecoveryAttempt attempt) override;
};

} // namespace korvel
