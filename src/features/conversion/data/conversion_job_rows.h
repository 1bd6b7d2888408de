#pragma once

#include "core/database/table_schema.h"
#include "features/conversion/domain/conversion_job.h"

namespace korvel {

// The row a new job is stored as; the columns a run writes later stay unset.
Companion conversionJobRow(const ConversionJob& job);
// Throws when the stored configuration cannot be read.
ConversionJob conversionJobFromRow(const TableRow& row);

} // namespace korvel
