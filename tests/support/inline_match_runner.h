#pragma once

#include "features/downloads/presentation/download_match_runner.h"

#include <QFuture>

namespace korvel::test {

// Matches each search key at once on the caller's thread: the list's rows
// are final when the key returns.
struct InlineMatchRunner final : DownloadMatchRunner {
    QFuture<DownloadMatchResult> run(DownloadMatch match) override { return QtFuture::makeReadyFuture(match()); }
};

} // namespace korvel::test
