#pragma once

#include <QString>

namespace korvel {

// A search's failure as a person reads it: the type names the failure and
// its causes carry ("Exception: ", "ProcessException: ") are left out, at
// the start and after each ": " that joins a cause to its context.
QString searchErrorText(const QString& error);

} // namespace korvel
