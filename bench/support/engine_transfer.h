#pragma once

#include "engine/download/http_transfer.h"
#include "support/paired_runs.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <string>

namespace korvel::bench {

// The engine's transfer alone, on the calling thread: the seconds one whole
// download of `url` into `outputPath` takes; a transfer that does not
// complete fails the benchmark.
inline double engineTransferSeconds(const std::string& url, const std::string& outputPath)
{
    engine::TransferRequest request;
    request.url = url;
    request.outputPath = outputPath;
    std::atomic<int> control{0};
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = engine::runTransfer(request, control, {});
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (outcome.end != engine::TransferOutcome::End::completed)
        failBench(QStringLiteral("the engine's transfer failed: %1").arg(QString::fromStdString(outcome.message)));
    return took;
}

} // namespace korvel::bench
