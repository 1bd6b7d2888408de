#pragma once

#include <QString>

namespace korvel {

class SqliteConnection;

// The SQL name of the search folding function: korvel_fold(text) gives the
// same folded text as foldForSearch, so SQL and in-memory search agree.
inline const QString kFoldFunction = QStringLiteral("korvel_fold");

// Registers the function on the connection once; later calls do nothing.
void ensureTextFoldingFunction(SqliteConnection& connection);

} // namespace korvel
