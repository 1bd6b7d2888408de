#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace korvel {

// The system's registration that starts the application when the user logs in.
class AutoLaunchService {
public:
    virtual ~AutoLaunchService() = default;
    // Sets up the registration target once; later calls change nothing.
    virtual QCoro::Task<> initialize(QString appIdentifier, QString appName, QString appPath, QStringList args) = 0;
    virtual QCoro::Task<bool> isEnabled() = 0;
    // True when the registration is in place afterwards.
    virtual QCoro::Task<bool> enable() = 0;
    // True when the registration is gone afterwards.
    virtual QCoro::Task<bool> disable() = 0;
};

} // namespace korvel
