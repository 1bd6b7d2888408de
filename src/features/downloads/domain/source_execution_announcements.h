#pragma once

#include <QCoroTask>
#include <QtGlobal>

namespace korvel {

// Whether a finished download belongs to a source execution that announces
// it itself, so the downloads stay silent about it.
class SourceExecutionAnnouncements {
public:
    virtual ~SourceExecutionAnnouncements() = default;
    virtual QCoro::Task<bool> announcesItself(qint64 id) = 0;
};

} // namespace korvel
