#pragma once

#include "features/downloads/presentation/download_match_runner.h"

#include <QFuture>
#include <QPromise>
#include <deque>

namespace korvel::test {

// Holds each match until the test lets it end, as a match on another
// thread that takes its time.
struct HeldMatchRunner final : DownloadMatchRunner {
    struct Held {
        DownloadMatch match;
        QPromise<DownloadMatchResult> promise;
    };
    std::deque<Held> held;

    QFuture<DownloadMatchResult> run(DownloadMatch match) override {
        Held& next = held.emplace_back(Held{std::move(match), {}});
        next.promise.start();
        return next.promise.future();
    }
    // Runs the oldest match held and hands its result over.
    void finishOldest() {
        Held oldest = std::move(held.front());
        held.pop_front();
        oldest.promise.addResult(oldest.match());
        oldest.promise.finish();
    }
};

} // namespace korvel::test
