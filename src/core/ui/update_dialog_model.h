#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// What the update dialog shows and does for one offer and the self-update
// state. The offer and the state are bound in from outside; the requests
// go out as signals to the self-update service, which owns the download,
// verification and installation.
class UpdateDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentVersion MEMBER m_currentVersion NOTIFY changed)
    Q_PROPERTY(QString latestVersion MEMBER m_latestVersion NOTIFY changed)
    Q_PROPERTY(QString releaseNotes MEMBER m_releaseNotes NOTIFY changed)
    Q_PROPERTY(QString downloadUrl MEMBER m_downloadUrl NOTIFY changed)
    Q_PROPERTY(QString checksum MEMBER m_checksum NOTIFY changed)
    Q_PROPERTY(qint64 fileSize MEMBER m_fileSize NOTIFY changed)
    Q_PROPERTY(bool mandatory MEMBER m_mandatory NOTIFY changed)
    Q_PROPERTY(bool notApplied MEMBER m_notApplied NOTIFY changed)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(double progress MEMBER m_progress NOTIFY changed)
    Q_PROPERTY(QString stateVersion MEMBER m_stateVersion NOTIFY changed)
    Q_PROPERTY(QString error MEMBER m_error NOTIFY changed)
    Q_PROPERTY(FailureKind failureKind MEMBER m_failureKind NOTIFY changed)

    Q_PROPERTY(Status effectiveStatus READ effectiveStatus NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(bool canDownloadInApp READ canDownloadInApp NOTIFY changed)
    Q_PROPERTY(QString trimmedNotes READ trimmedNotes NOTIFY changed)
    Q_PROPERTY(bool showReleaseNotes READ showReleaseNotes NOTIFY changed)
    Q_PROPERTY(bool showProgress READ showProgress NOTIFY changed)
    Q_PROPERTY(int progressPercent READ progressPercent NOTIFY changed)
    Q_PROPERTY(QString statusMessageKey READ statusMessageKey NOTIFY changed)
    // Named values for the text's placeholders, a map as L10n.tr.named takes it.
    Q_PROPERTY(QVariantMap statusMessageArgs READ statusMessageArgs NOTIFY changed)
    Q_PROPERTY(bool showNotAppliedNotice READ showNotAppliedNotice NOTIFY changed)
    Q_PROPERTY(bool showLater READ showLater NOTIFY changed)
    Q_PROPERTY(bool showDismiss READ showDismiss NOTIFY changed)
    Q_PROPERTY(bool showQuit READ showQuit NOTIFY changed)
    Q_PROPERTY(bool showWebsiteButton READ showWebsiteButton NOTIFY changed)
    Q_PROPERTY(QString primaryKey READ primaryKey NOTIFY changed)
    Q_PROPERTY(bool primaryTakesFocus READ primaryTakesFocus NOTIFY changed)
    Q_PROPERTY(bool openingWebsite READ openingWebsite NOTIFY changed)
    Q_PROPERTY(bool websiteOpenFailed READ websiteOpenFailed NOTIFY changed)
public:
    enum Status { Idle, Downloading, WaitingToRetry, Verifying, ReadyToInstall, Installing, Failed };
    Q_ENUM(Status)
    enum FailureKind { NoFailure, Network, DiskFull, Storage, Integrity, Install, Other };
    Q_ENUM(FailureKind)

    // Set by the self-update service while an install waits for running work.
    static QString installWaitingError();

    explicit UpdateDialogModel(QObject* parent = nullptr);

    Status status() const { return m_status; }
    void setStatus(Status status);

    Status effectiveStatus() const;
    QString titleKey() const;
    bool canDownloadInApp() const { return !m_downloadUrl.isEmpty(); }
    bool canDismiss() const { return !m_mandatory; }
    QString trimmedNotes() const { return m_releaseNotes.trimmed(); }
    bool showReleaseNotes() const { return m_status == Idle && !trimmedNotes().isEmpty(); }
    bool showProgress() const { return m_status == Downloading || m_status == Verifying; }
    // -1 while verifying: the bar then runs without a value.
    int progressPercent() const;
    QString statusMessageKey() const;
    QVariantMap statusMessageArgs() const;
    bool showNotAppliedNotice() const;
    bool showLater() const;
    bool showDismiss() const;
    bool showQuit() const;
    bool showWebsiteButton() const;
    QString primaryKey() const;
    bool primaryTakesFocus() const { return m_mandatory || m_status == Failed; }
    bool openingWebsite() const { return m_openingWebsite; }
    bool websiteOpenFailed() const { return m_websiteOpenFailed; }

    static QString failureHintKey(FailureKind kind);

    Q_INVOKABLE void pressPrimary();
    Q_INVOKABLE void pressLater();
    Q_INVOKABLE void pressDismiss();
    Q_INVOKABLE void pressQuit();
    Q_INVOKABLE void pressWebsite();
    // A required dialog starts the download by itself once it is on screen.
    Q_INVOKABLE void startAutomatically();
    // The answer to websiteRequested: whether the browser opened.
    Q_INVOKABLE void websiteOpenFinished(bool opened);

Q_SIGNALS:
    void changed();
    void downloadRequested(const QString& url, const QString& checksum, const QString& version, qint64 size,
                           const QString& trigger);
    void resetRequested();
    void installRequested();
    void quitRequested();
    void websiteRequested();
    void closeRequested();
    // The user's actions, for the mandatory gate's analytics.
    void actionReported(const QString& action);

private:
    void startDownload(const QString& action, bool automatic, bool openWebsiteFallback);
    void openWebsite(bool report);
    bool hasRetainedInstallFailure() const { return m_status == ReadyToInstall && !m_error.isEmpty(); }

    QString m_currentVersion, m_latestVersion, m_releaseNotes, m_downloadUrl, m_checksum;
    qint64 m_fileSize = -1;
    bool m_mandatory = false;
    bool m_notApplied = false;
    Status m_status = Idle;
    double m_progress = 0;
    QString m_stateVersion;
    QString m_error;
    FailureKind m_failureKind = NoFailure;
    bool m_autoStarted = false;
    bool m_openingWebsite = false;
    bool m_websiteOpenFailed = false;
};

} // namespace korvel
