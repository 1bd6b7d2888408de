#pragma once

#include "core/services/app_update/update_state.h"

#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class AutoUpdateNotifier;

// One request to fetch an offered package.
struct UpdateDownloadRequest {
    QString url;
    QString checksum;
    QString version;
    std::optional<qint64> size;
    QString source;
};

// What the home screen's update views read and drive of the self-update.
class SelfUpdateLink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual UpdateState state() const = 0;
    virtual void downloadUpdate(const UpdateDownloadRequest& request) = 0;
    virtual void reset() = 0;
    virtual void installAndRestart() = 0;

    // Over the application's notifier; its tasks run on unawaited.
    static std::shared_ptr<SelfUpdateLink> over(std::shared_ptr<AutoUpdateNotifier> notifier);

Q_SIGNALS:
    void stateChanged();
};

} // namespace korvel
