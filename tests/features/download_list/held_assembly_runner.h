#pragma once

#include "features/download_list/presentation/download_assembly_runner.h"

#include <QFuture>
#include <QPromise>
#include <deque>

namespace korvel::test {

// Holds each assembly until the test lets it end, as an assembly on another
// thread that takes its time.
struct HeldAssemblyRunner final : DownloadAssemblyRunner {
    struct Held {
        DownloadAssemblyJob job;
        QPromise<DownloadAssembly> promise;
    };
    std::deque<Held> held;
    int started = 0;

    QFuture<DownloadAssembly> run(DownloadAssemblyJob job) override {
        ++started;
        Held& next = held.emplace_back(Held{std::move(job), {}});
        next.promise.start();
        return next.promise.future();
    }
    // Runs the oldest assembly held and hands its result over.
    void finishOldest() {
        Held oldest = std::move(held.front());
        held.pop_front();
        oldest.promise.addResult(assemble(std::move(oldest.job)));
        oldest.promise.finish();
    }
};

} // namespace korvel::test
