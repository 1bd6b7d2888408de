/*
 * Expands the shared progress field macro into a plain struct.
 */
#pragma once

#include "engine/wire/ytdlp_record_fields.h"

#include <string>

namespace korvel::engine {

struct YtProgress {
    KORVEL_YTDLP_PROGRESS_FIELDS(std::string)
};

} // namespace korvel::engine
