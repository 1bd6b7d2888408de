#pragma once

#include "core/database/table_schema.h"

#include <functional>

namespace korvel {
class DatabaseSession;
}

// The downloads table as the listings of every row read it: SQLite cuts the
// long texts (listed_download.h) while it reads, so a whole 100 KB title
// never reaches this process for a list. A row read by its id is whole.
namespace korvel::ListedDownloadRows {

// The rows that `whereAndOrder` selects, handed to `each` one by one as they are read.
void each(DatabaseSession& session, const QString& whereAndOrder, const std::function<void(TableRow&&)>& each);

} // namespace korvel::ListedDownloadRows
