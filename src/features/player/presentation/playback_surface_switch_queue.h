#pragma once

#include "features/playback_state/domain/playback_surface.h"

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

class Latch;

// Runs overlay switches one at a time. A switch waits for every earlier one
// to finish; when a newer one was scheduled meanwhile it does not run and
// answers superseded, so of a burst of requests only the last one plays. A
// switch that has started always runs to its end.
class PlaybackSurfaceSwitchQueue final {
public:
    using Task = std::function<QCoro::Task<bool>()>;
    using OnError = std::function<void(std::exception_ptr error)>;

    PlaybackSurfaceSwitchQueue();

    // True from the task gives routed, false unavailable; a throw is handed
    // to `onError` and gives failed.
    QCoro::Task<PlaybackSurfaceRouteOutcome> schedule(Task task, OnError onError);

private:
    struct Shared {
        std::shared_ptr<Latch> tail;
        quint64 counter = 0;
    };
    static QCoro::Task<PlaybackSurfaceRouteOutcome> run(std::shared_ptr<Shared> shared, quint64 ticket,
                                                        std::shared_ptr<Latch> previous,
                                                        std::shared_ptr<Latch> done, Task task, OnError onError);

    // Kept by every scheduled switch, so a queue that goes mid-switch leaves none waiting.
    std::shared_ptr<Shared> m_shared;
};

} // namespace korvel
