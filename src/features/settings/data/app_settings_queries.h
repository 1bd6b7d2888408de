#pragma once

#include "core/database/database_session.h"

// The statements over the database's key and value settings, for the values
// that must commit with other rows.
namespace korvel::AppSettingsSql {

std::optional<QString> getSetting(DatabaseSession& session, const QString& key);
void setSetting(DatabaseSession& session, const QString& key, const QString& value);
qint64 deleteSetting(DatabaseSession& session, const QString& key);

} // namespace korvel::AppSettingsSql
