/*
 * Turns the bound offer and the self-update state into text keys, button visibility and outgoing
 * requests. The getters compute their answer from the fields on each read, and a single changed
 * signal covers them all. Presses end in signals, and the status moves on only when setStatus is
 * called from outside. A mandatory offer can also request its download without a press, once until
 * m_autoStarted is cleared.
 */
#include "core/ui/update_dialog_model.h"

#include <QMetaObject>
#include <cmath>

namespace korvel {

UpdateDialogModel::UpdateDialogModel(QObject* parent)
    : QObject(parent) {}

// statusMessageKey compares m_error with this exact text, so whoever sets the error must take it
// from here; a reworded copy would show a failure hint instead of the waiting one.
QString UpdateDialogModel::installWaitingError() {
    return QStringLiteral("Waiting for active downloads or conversions to finish before installing");
}

void UpdateDialogModel::setStatus(Status status) {
    if (m_status == status)
        return;
    // Leaving Failed is exempt from the restart below: pressPrimary asks for a reset and then
    // starts the download itself, so an automatic start there would request it twice.
    const Status previous = m_status;
    m_status = status;
    Q_EMIT changed();
    // A reset, or an install failure that dropped the downloaded file, sends a
    // required dialog back to idle: it asks for the download again.
    if (m_mandatory && status == Idle && previous != Failed) {
        m_autoStarted = false;
        // Queued so that downloadRequested is not emitted from inside setStatus;
        // startAutomatically checks m_mandatory again when the event loop runs it.
        QMetaObject::invokeMethod(this, &UpdateDialogModel::startAutomatically, Qt::QueuedConnection);
    }
}

// ReadyToInstall with an error text is shown as Failed, while m_status itself stays put so that
// the primary button installs again without a new download.
UpdateDialogModel::Status UpdateDialogModel::effectiveStatus() const {
    return hasRetainedInstallFailure() ? Failed : m_status;
}

QString UpdateDialogModel::titleKey() const {
    switch (effectiveStatus()) {
    case Idle:
        return QStringLiteral("update.available");
    case Downloading:
        return QStringLiteral("autoUpdate.downloading");
    case WaitingToRetry:
        return QStringLiteral("autoUpdate.waitingToRetry");
    case Verifying:
        return QStringLiteral("autoUpdate.verifying");
    case ReadyToInstall:
        return QStringLiteral("autoUpdate.readyToInstall");
    case Installing:
        return QStringLiteral("autoUpdate.installing");
    case Failed:
        break;
    }
    return QStringLiteral("autoUpdate.failed");
}

// Rounds down, so 0.999 shows 99 and not 100.
int UpdateDialogModel::progressPercent() const {
    if (m_status != Downloading)
        return -1;
    return std::clamp(int(std::floor(m_progress * 100)), 0, 100);
}

// Network and NoFailure share the hint after the switch. With no default label, a compiler can
// warn about a kind added later.
QString UpdateDialogModel::failureHintKey(FailureKind kind) {
    switch (kind) {
    case DiskFull:
        return QStringLiteral("update.failureDiskFullHint");
    case Storage:
        return QStringLiteral("update.failureStorageHint");
    case Integrity:
        return QStringLiteral("update.failureIntegrityHint");
    case Install:
        return QStringLiteral("update.failureInstallHint");
    case Other:
        return QStringLiteral("update.failureOtherHint");
    case Network:
    case NoFailure:
        break;
    }
    return QStringLiteral("update.prepareFailedHint");
}

QString UpdateDialogModel::statusMessageKey() const {
    // Tested before the switch, because m_status is still ReadyToInstall here and would report a
    // completed download.
    if (hasRetainedInstallFailure()) {
        if (m_failureKind == Install)
            return QStringLiteral("autoUpdate.notAppliedBody");
        if (m_error == installWaitingError())
            return QStringLiteral("update.installWaitingHint");
        // NoFailure would get the hint about a failed preparation, though the file is already
        // there; Other gives the general one.
        return failureHintKey(m_failureKind == NoFailure ? Other : m_failureKind);
    }
    switch (m_status) {
    case ReadyToInstall:
        return QStringLiteral("autoUpdate.downloadComplete");
    case Installing:
        return QStringLiteral("update.preparingInstall");
    case Failed:
        return failureHintKey(m_failureKind);
    default:
        return {};
    }
}

QVariantMap UpdateDialogModel::statusMessageArgs() const {
    if (statusMessageKey() != QLatin1String("autoUpdate.notAppliedBody"))
        return {};
    return {{QStringLiteral("version"), m_stateVersion.isEmpty() ? m_latestVersion : m_stateVersion}};
}

// With latest version 2.1 and state version 2.0 the status notice speaks of 2.0, so this one
// stays; with a state version of 2.1, or an empty one, it is hidden.
bool UpdateDialogModel::showNotAppliedNotice() const {
    // Not repeated when the status notice already says the same.
    const bool sameAsStatus =
        statusMessageKey() == QLatin1String("autoUpdate.notAppliedBody") &&
        statusMessageArgs().value(QStringLiteral("version")).toString() == m_latestVersion;
    return m_notApplied && !sameAsStatus;
}

// Later and Dismiss never show together, and between them they cover every status except
// Installing for an optional offer.
bool UpdateDialogModel::showLater() const {
    if (m_mandatory)
        return false;
    return m_status == Idle || m_status == ReadyToInstall || m_status == Failed;
}

bool UpdateDialogModel::showDismiss() const {
    return !m_mandatory && (m_status == Downloading || m_status == WaitingToRetry || m_status == Verifying);
}

bool UpdateDialogModel::showQuit() const {
    return m_mandatory && m_status != Installing && m_status != ReadyToInstall;
}

bool UpdateDialogModel::showWebsiteButton() const {
    // Without a download URL the primary button opens the website itself, so a second button would
    // do the same.
    if (!canDownloadInApp())
        return false;
    // An optional offer gets the button only after an integrity failure. Installing takes this
    // branch too and yields false, since the result needs Failed.
    if (!m_mandatory || m_status == Installing)
        return m_status == Failed && m_failureKind == Integrity;
    return m_status == Failed || !m_error.isEmpty() || m_notApplied;
}

QString UpdateDialogModel::primaryKey() const {
    switch (m_status) {
    case Idle:
        return canDownloadInApp() ? QStringLiteral("update.updateNow")
                                  : QStringLiteral("update.downloadUpdate");
    case ReadyToInstall:
        return m_error.isEmpty() ? QStringLiteral("update.restartApp") : QStringLiteral("update.retry");
    case Failed:
        return canDownloadInApp() ? QStringLiteral("update.retry") : QStringLiteral("update.downloadUpdate");
    default:
        return {};
    }
}

// Branches on m_status, not on effectiveStatus, so a retained install failure requests the
// installation again. The statuses that do nothing here are those for which primaryKey is empty.
void UpdateDialogModel::pressPrimary() {
    switch (m_status) {
    case Idle:
        if (canDownloadInApp())
            startDownload(QStringLiteral("update_now"), false, true);
        else
            openWebsite(true);
        break;
    case ReadyToInstall:
        Q_EMIT actionReported(QStringLiteral("restart"));
        Q_EMIT installRequested();
        break;
    case Failed:
        if (canDownloadInApp()) {
            // The reset goes out before the new request; sent afterwards, it could undo the
            // download just asked for.
            Q_EMIT resetRequested();
            m_autoStarted = false;
            startDownload(QStringLiteral("retry"), false, true);
        } else {
            openWebsite(true);
        }
        break;
    default:
        break;
    }
}

void UpdateDialogModel::pressLater() {
    if (m_status == Failed)
        Q_EMIT resetRequested();
    Q_EMIT closeRequested();
}

// Emits no reset and no request to stop, unlike pressLater after a failure.
void UpdateDialogModel::pressDismiss() {
    Q_EMIT closeRequested();
}

void UpdateDialogModel::pressQuit() {
    Q_EMIT actionReported(QStringLiteral("quit"));
    Q_EMIT quitRequested();
}

void UpdateDialogModel::pressWebsite() {
    openWebsite(true);
}

void UpdateDialogModel::startAutomatically() {
    if (m_mandatory)
        startDownload(QStringLiteral("update_now"), true, false);
}

void UpdateDialogModel::startDownload(const QString& action, bool automatic, bool openWebsiteFallback) {
    if (!automatic)
        Q_EMIT actionReported(action);
    if (canDownloadInApp()) {
        if (automatic) {
            // Both the dialog coming on screen and a return to idle can lead here, and the flag
            // lets one request through. A press neither checks nor sets it.
            if (m_autoStarted)
                return;
            m_autoStarted = true;
        }
        Q_EMIT downloadRequested(m_downloadUrl, m_checksum, m_latestVersion, m_fileSize,
                                 automatic ? QStringLiteral("mandatory_auto")
                                           : QStringLiteral("dialog_click"));
    } else if (openWebsiteFallback) {
        // The press was already reported under its own action, so the website is not reported as a
        // second one.
        openWebsite(false);
    }
}

void UpdateDialogModel::openWebsite(bool report) {
    // One request at a time: further presses are ignored until websiteOpenFinished is called, so
    // each websiteRequested needs an answer, also on failure.
    if (m_openingWebsite)
        return;
    if (report)
        Q_EMIT actionReported(QStringLiteral("website"));
    // Set before the signals, since a handler may call websiteOpenFinished at once; set
    // afterwards, the flag would stay true and block later presses.
    m_openingWebsite = true;
    m_websiteOpenFailed = false;
    Q_EMIT changed();
    Q_EMIT websiteRequested();
}

void UpdateDialogModel::websiteOpenFinished(bool opened) {
    m_openingWebsite = false;
    m_websiteOpenFailed = !opened;
    Q_EMIT changed();
}

} // namespace korvel
