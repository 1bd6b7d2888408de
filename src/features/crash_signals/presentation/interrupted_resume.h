#pragma once

#include <QCoroTask>
#include <QList>
#include <memory>

namespace korvel {

class CrashSignalsController;
class DownloadsNotifier;

// The banner's resume: the card forgets its interrupted downloads, and those
// of them that still fail are retried one after the other.
QCoro::Task<> resumeInterrupted(std::shared_ptr<CrashSignalsController> controller,
                                std::shared_ptr<DownloadsNotifier> downloads, QList<qint64> ids);

} // namespace korvel
