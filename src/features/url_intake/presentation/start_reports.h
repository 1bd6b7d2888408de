#pragma once

#include <QObject>

namespace korvel {

// What a home start did that the download list shows.
enum class HomeStartEvent {
    // A foreground request began: its extraction was taken, or its source
    // submission goes to be accepted.
    foregroundBegun,
    // A cached result started a download.
    cachedStarted,
    // An extracted result started a download.
    resultStarted,
    // The header's source submission was accepted.
    submissionAccepted,
    // A failed request was written as a row.
    failureRecorded,
};

// Where the home flows report their starts as they happen; whoever shows the
// list follows the signal, the flows never wait on it.
class StartReports final : public QObject {
    Q_OBJECT
public:
    void report(HomeStartEvent event) { Q_EMIT reported(event); }

Q_SIGNALS:
    void reported(HomeStartEvent event);
};

} // namespace korvel
