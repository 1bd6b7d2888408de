#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

// What the quit does last: the process's data is flushed and closed, the
// session stamped as ended, and the process ends at once.
class ShellProcessEnd {
public:
    virtual ~ShellProcessEnd() = default;

    virtual QCoro::Task<> flushAnalytics() = 0;
    virtual QCoro::Task<> closeDatabase() = 0;
    virtual void stampSessionEnded(const QString& reason) = 0;
    virtual void exitNow() = 0;
};

} // namespace korvel
