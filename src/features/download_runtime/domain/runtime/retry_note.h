#pragma once

#include "features/download_model/domain/entities/download_config.h"

#include <QString>
#include <optional>

namespace korvel {

// Who asked for the next start of a row, for the "download_start" event.
struct RetryNote {
    std::optional<QString> adviceId;
    RetrySource source = RetrySource::row;
};

} // namespace korvel
