/*
 * Carries setup progress from downloadAllMissing to its listener: the current tool's event, the
 * counts and the overall status.
 */
#pragma once

#include "core/binaries/binary_download_progress.h"
#include "core/binaries/binary_type.h"

#include <QList>
#include <functional>
#include <optional>

namespace korvel {

enum class BinaryManagerStatus { downloading, completed, error };

// One event of a setup run.
struct BinaryManagerProgress {
    // Empty in the closing event, when no tool is running.
    std::optional<BinaryDownloadProgress> currentProgress;
    int completedCount = 0;
    int totalCount = 4;
    BinaryManagerStatus status = BinaryManagerStatus::downloading;
    std::optional<QString> error;
    // Optional tools that failed in this run.
    QList<BinaryType> skippedOptional;

    bool operator==(const BinaryManagerProgress&) const = default;
};

using SetupProgressSink = std::function<void(const BinaryManagerProgress&)>;

} // namespace korvel
