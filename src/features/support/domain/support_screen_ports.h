#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

namespace korvel {

// The failed downloads as the support screen reads them; `changed` only when they change.
class SupportDownloadsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<DownloadEntity> failedDownloads() const = 0;
Q_SIGNALS:
    void changed();
};

// The ids of failures the user dismissed from the support screen, kept across restarts.
class DismissedFailures : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QSet<qint64> ids() const = 0;
    // The set changes at once; the task ends when it is stored.
    virtual QCoro::Task<> dismiss(QList<qint64> ids) = 0;
    virtual QCoro::Task<> restoreAll() = 0;
Q_SIGNALS:
    void changed();
};

// Which sites the user's stored sign-in cookies are for; `changed` when that may differ.
class SupportCookiesSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // `platform` is the site's enum name; compared without case.
    virtual bool hasCookiesFor(const QString& platform) const = 0;
Q_SIGNALS:
    void changed();
};

// What the support screen's buttons do outside it.
class SupportScreenActions {
public:
    using View = QPointer<QObject>;
    virtual ~SupportScreenActions() = default;
    // True when the retry started; a failure says so itself.
    virtual QCoro::Task<bool> retry(View view, qint64 id) = 0;
    virtual QCoro::Task<> openInBrowser(View view, DownloadEntity download) = 0;
    // The settings screen, on the named section ("advanced", "files") when one is given.
    virtual void openSettings(std::optional<QString> section) = 0;
    // The assistant destination.
    virtual void openAssistant() = 0;
    // The mail to support with the current report.
    virtual QCoro::Task<> writeToUs(View view) = 0;
    virtual void showInfo(const QString& message) = 0;
    virtual void showError(const QString& message) = 0;
    // The new-ticket dialog, filled in; ends when it closes, true when a ticket was made.
    virtual QCoro::Task<bool> newTicket(View view, QString subject, QString message, QString category) = 0;
};

} // namespace korvel
