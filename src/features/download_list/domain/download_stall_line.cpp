/*
 * Turns a detected stall into the warning line's minutes, text and restart offer, or into nothing
 * when the stall belongs to another phase than the download is in now.
 */
#include "features/download_list/domain/download_stall_line.h"

#include "core/l10n/app_localizations.h"
#include "features/download_model/domain/entities/status_families.h"

namespace korvel::DownloadStallLine {

std::optional<DownloadStallLineView> present(const DownloadEntity& download,
                                             const std::optional<DownloadStall>& stall,
                                             std::optional<bool> restartSupported) {
    if (!stall)
        return std::nullopt;
    const bool transferring = download.status == DownloadStatus::downloading;
    // Each phase other than `download` is checked against the post-processing statuses, so a phase
    // added to StallPhase would be treated as post-processing here.
    const bool matches = stall->phase == StallPhase::download
                             ? transferring
                             : DownloadStatusFamily::isPostProcessing(download.status);
    if (!matches)
        return std::nullopt;
    DownloadStallLineView view;
    view.minutes = stall->minutes();
    view.text = AppLocalizations::cldrPlural(QStringLiteral("signals.stall.line"), view.minutes,
                                             {{QStringLiteral("minutes"), QString::number(view.minutes)}});
    // No answer from the engine counts as a no, so the offer waits for an explicit yes.
    view.offersRestart = transferring && stall->phase == StallPhase::download &&
                         !download.isOneShotBrowserPost() && restartSupported.value_or(false);
    return view;
}

} // namespace korvel::DownloadStallLine
