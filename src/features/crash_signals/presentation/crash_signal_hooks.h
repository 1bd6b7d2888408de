#pragma once

#include "core/platform/clock.h"

#include <QCoroTask>
#include <QList>
#include <memory>

class QObject;

namespace korvel {

class CrashSignalsController;
class DownloadsNotifier;
class ProviderContainer;
class SessionMarker;

// Wires the crash signals into the running application for the life of
// `view`: the session record follows what the downloads are doing, and
// downloads that an unclean end interrupted, completions and the first new
// download reach the controller. Called once by the application scaffold.
void attachCrashSignalHooks(ProviderContainer& container, QObject* view, SessionMarker& marker,
                            std::shared_ptr<const Clock> clock);

// The banner's resume: the card forgets its interrupted downloads, and those
// of them that still fail are retried one after the other.
QCoro::Task<> resumeInterrupted(std::shared_ptr<CrashSignalsController> controller,
                                std::shared_ptr<DownloadsNotifier> downloads, QList<qint64> ids);

} // namespace korvel
