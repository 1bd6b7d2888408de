/*
 * Decides which actions a row's menu shows and in what order. The status picks one branch, the
 * caller's flags and the row's own checks add optional actions, and a fixed tail closes the list.
 * Nothing is read from disk here: whether the file is missing is the caller's finding.
 */
#include "features/download_runtime/domain/runtime/download_context_menu_service.h"

#include "core/utils/files/file_utils.h"
#include "features/download_model/domain/entities/download_entity.h"

namespace korvel::DownloadContextMenuService {

namespace {

using A = DownloadContextMenuAction;

// The actions that end the list of a row that still runs.
const QList<A> kWhileRunning{A::cancel, A::copyUrl, A::openInBrowser, A::editNote};

} // namespace

// The order of the additions is the order of the result. `fileMissing` and
// `deviceTransferAvailable` matter only for a completed row, `startNowAllowed` only for a pending
// or queued one, and `stopAndSaveAllowed` has no effect on completed or cancelled rows.
QList<DownloadContextMenuAction> enabledActions(const DownloadEntity& download, bool deviceTransferAvailable,
                                                bool fileMissing, bool startNowAllowed,
                                                bool stopAndSaveAllowed) {
    QList<A> actions;
    const auto addIf = [&actions](bool condition, A action) {
        if (condition)
            actions << action;
    };
    // With both permission flags off, a pending row still gets schedule before the four closing
    // actions, while a queued row gets just those four.
    switch (download.status) {
    case DownloadStatus::pending:
    case DownloadStatus::queued:
        addIf(startNowAllowed, A::startNow);
        // Only a row that waits starts by its schedule; a queued row given a
        // time becomes pending until then. A row already started and held
        // for a free slot no longer waits for a time.
        addIf(download.status == DownloadStatus::pending || startNowAllowed, A::schedule);
        addIf(stopAndSaveAllowed, A::stopAndSave);
        return actions << kWhileRunning;
    case DownloadStatus::downloading:
        addIf(!download.isOneShotBrowserPost(), A::pause);
        addIf(stopAndSaveAllowed, A::stopAndSave);
        return actions << kWhileRunning;
    case DownloadStatus::postProcessing:
    case DownloadStatus::merging:
    case DownloadStatus::remuxing:
    case DownloadStatus::converting:
        addIf(stopAndSaveAllowed, A::stopAndSave);
        return actions << kWhileRunning;
    case DownloadStatus::paused:
        addIf(stopAndSaveAllowed, A::stopAndSave);
        addIf(download.canResume(), A::resume);
        return actions << kWhileRunning;
    case DownloadStatus::completed:
        // Without the file, the actions that need it are left out, from opening and sending to
        // converting and copying its path. Redownload takes their place, except for a one-shot
        // browser post.
        if (fileMissing) {
            addIf(!download.isOneShotBrowserPost(), A::redownload);
            return actions << A::copyUrl << A::openInBrowser << A::editNote << A::addToPlaylist
                           << A::deleteDownload;
        }
        actions << A::openFile << A::showInFolder;
        addIf(deviceTransferAvailable, A::sendToDevice);
        // The kind is judged by the file name, so a name that is neither video nor audio gets none
        // of these three.
        if (FileUtils::isVideoFile(download.filename) || FileUtils::isAudioFile(download.filename))
            actions << A::playNext << A::addToQueue << A::convert;
        return actions << A::copyUrl << A::openInBrowser << A::copyFilePath << A::editNote << A::addToPlaylist
                       << A::deleteDownload;
    case DownloadStatus::failed:
        addIf(stopAndSaveAllowed, A::stopAndSave);
        addIf(download.canRetry(), A::retry);
        return actions << A::reportError << A::copyUrl << A::openInBrowser << A::editNote
                       << A::deleteDownload;
    case DownloadStatus::cancelled:
        addIf(download.canRetry(), A::retry);
        return actions << A::copyUrl << A::openInBrowser << A::editNote << A::deleteDownload;
    // The one status that offers both cancel and deletion.
    case DownloadStatus::waitingForNetwork:
        addIf(stopAndSaveAllowed, A::stopAndSave);
        addIf(download.canRetry(), A::retry);
        return actions << A::reportError << A::cancel << A::copyUrl << A::openInBrowser << A::editNote
                       << A::deleteDownload;
    }
    // Each case returns, so only a status without a case gets here, and its menu is empty.
    return actions;
}

} // namespace korvel::DownloadContextMenuService
