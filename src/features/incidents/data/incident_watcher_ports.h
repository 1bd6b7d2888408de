#pragma once

#include "core/utils/random/random_source.h"
#include "features/support/domain/incident_rules.h"

#include <QCoroTask>
#include <QMap>
#include <memory>
#include <optional>

namespace korvel {

class IncidentFeedSource {
public:
    virtual ~IncidentFeedSource() = default;
    virtual QCoro::Task<> refresh(bool force) = 0;
    virtual IncidentFeedDto feed() = 0;
};

// The local support state the watcher reads and writes: the messages
// switch, the tell-me flags in their stored order, the failure facts and the
// messages timeline.
class IncidentSupportLink {
public:
    virtual ~IncidentSupportLink() = default;
    virtual bool messagesEnabled() = 0;
    virtual QList<TellMeFlag> flags() = 0;
    virtual QCoro::Task<> setFlag(TellMeFlag flag) = 0;
    virtual QCoro::Task<> removeFlag(QString key) = 0;
    virtual std::optional<FailureFacts> factsFor(const QString& failureId) = 0;
    virtual void addLine(LocalLineKind kind, const QMap<QString, QString>& args) = 0;
    virtual void openMessages() = 0;
};

class IncidentEngine {
public:
    virtual ~IncidentEngine() = default;
    // The installed engine's version; none on failure or after 5 s.
    virtual QCoro::Task<std::optional<QString>> installedVersion() = 0;
    // The newest engine the managed tools could install; none for the
    // bundled copy or on failure.
    virtual QCoro::Task<std::optional<QString>> installableVersion() = 0;
    // The engine's forced self-update, after which its version is read again.
    virtual QCoro::Task<> update() = 0;
};

class IncidentDownloads {
public:
    virtual ~IncidentDownloads() = default;
    virtual QList<FailedRow> failedRows() = 0;
    // Retries one download and waits for it: true completed, false failed,
    // none refused or not settled within 900 s.
    virtual QCoro::Task<std::optional<bool>> retryAndWait(qint64 id) = 0;
};

// The system toast that a fix is ready.
struct FixNotification {
    QString identifier;
    QString site;
    qint64 count = 0;
};

// The toast's two buttons.
class FixNotificationActions {
public:
    virtual ~FixNotificationActions() = default;
    virtual void tryAgain() = 0;
    virtual void open() = 0;
};

// What the watcher needs of the desktop: the settings' notification switch,
// the system notification with its buttons and the main window.
class IncidentWatcherDesktop {
public:
    virtual ~IncidentWatcherDesktop() = default;
    virtual bool notificationsEnabled() = 0;
    virtual void notify(FixNotification notification, std::shared_ptr<FixNotificationActions> actions) = 0;
    virtual QCoro::Task<> showWindow() = 0;
};

// The watcher's collaborators, each required.
struct IncidentWatcherPorts {
    std::shared_ptr<RandomSource> random;
    std::shared_ptr<IncidentFeedSource> feed;
    std::shared_ptr<IncidentSupportLink> support;
    std::shared_ptr<IncidentEngine> engine;
    std::shared_ptr<IncidentDownloads> downloads;
    std::shared_ptr<IncidentWatcherDesktop> desktop;
};

} // namespace korvel
