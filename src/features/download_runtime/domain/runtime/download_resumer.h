#pragma once

#include <QCoroTask>

namespace korvel {

// The resume of a paused, queued or daemon-owned row, and the start of a live
// download a playlist run deferred, as the downloads list asks for them.
class DownloadResumer {
public:
    // What became of a resume: `accepted` when this call took it (started it,
    // left it to the queue or parked it), `answer` for the caller: taken now
    // or parked before, and not held back by a closed gate.
    struct Outcome {
        bool accepted = false;
        bool answer = false;
    };

    virtual ~DownloadResumer() = default;

    virtual QCoro::Task<Outcome> resume(qint64 id) = 0;
    // A deferred live download starts now, without a back-off and without
    // spending a retry.
    virtual QCoro::Task<bool> resumeDeferredLive(qint64 id) = 0;
};

} // namespace korvel
