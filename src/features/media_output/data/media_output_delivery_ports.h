#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class MediaOutputService;
struct MediaOutputUpdate;

// Where the delivery of a finished download puts its verified outputs.
class MediaOutputPublisher {
public:
    virtual ~MediaOutputPublisher() = default;

    // Puts one verified output of the workspace into the save folder under
    // the name wanted, or the next free one, never replacing a file there;
    // answers the published path.
    virtual QCoro::Task<QString> publish(QString output, QString name) = 0;
};

// Follows the media output services a delivery runs one after another.
class MediaOutputDeliveryWatcher {
public:
    virtual ~MediaOutputDeliveryWatcher() = default;

    // The service now running, so a cancel reaches it; null once it ended.
    virtual void serviceChanged(std::shared_ptr<MediaOutputService> service) = 0;
    virtual void updated(const MediaOutputUpdate& update) = 0;
};

// A delivery nobody follows.
class UnwatchedDelivery final : public MediaOutputDeliveryWatcher {
public:
    void serviceChanged(std::shared_ptr<MediaOutputService>) override {}
    void updated(const MediaOutputUpdate&) override {}
};

} // namespace korvel
