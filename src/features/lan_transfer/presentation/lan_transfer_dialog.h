#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

class QObject;

namespace korvel {

class LanTransferService;
class TimerSource;

// The send-to-device dialog for the downloads, over the window of `context`.
// A click outside leaves it open; it completes once the dialog has closed,
// which ends the session it started.
QCoro::Task<> showLanTransferDialog(QObject* context, QList<qint64> downloadIds,
                                    std::shared_ptr<LanTransferService> service, std::shared_ptr<TimerSource> timers);

} // namespace korvel
