#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// The desktop's notifications as the shell raises them.
class ShellNotifications {
public:
    virtual ~ShellNotifications() = default;

    virtual QCoro::Task<> notify(QString title, QString body) = 0;
};

} // namespace korvel
