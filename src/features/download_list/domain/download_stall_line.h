#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/download_stall.h"

#include <QString>
#include <optional>

namespace korvel {

// The warning line under a download that stopped moving: how long, and
// whether it offers a restart besides keeping waiting.
struct DownloadStallLineView {
    qint64 minutes = 0;
    QString text;
    bool offersRestart = false;

    bool operator==(const DownloadStallLineView&) const = default;
};

namespace DownloadStallLine {

// None unless the stall's phase matches the download's stored status, so a
// stall published just before a status change never shows on the next one.
// The restart needs a transfer that may be sent again and the engine's yes
// (`restartSupported`: none while unanswered).
std::optional<DownloadStallLineView> present(const DownloadEntity& download,
                                             const std::optional<DownloadStall>& stall,
                                             std::optional<bool> restartSupported);

} // namespace DownloadStallLine

} // namespace korvel
