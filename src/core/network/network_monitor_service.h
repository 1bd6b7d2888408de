#pragma once

#include <QCoroTask>
#include <QObject>

namespace korvel {

// Whether the machine has a network connection, and when that changes.
class NetworkMonitorService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the platform cannot be asked.
    virtual QCoro::Task<bool> isOnline() = 0;

Q_SIGNALS:
    void onlineChanged(bool online);
};

} // namespace korvel
