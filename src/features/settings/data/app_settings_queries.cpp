#include "features/settings/data/app_settings_queries.h"

#include "core/database/app_schema.h"

namespace korvel::AppSettingsSql {

namespace {
const QString kSettings = QStringLiteral("app_settings");
} // namespace

std::optional<QString> getSetting(DatabaseSession& session, const QString& key)
{
    const auto row = session.singleRow(kSettings, QStringLiteral("key = ?1"), {key});
    return row ? std::optional(row->text(QStringLiteral("value"))) : std::nullopt;
}

void setSetting(DatabaseSession& session, const QString& key, const QString& value)
{
    Companion setting(AppSchema::table(kSettings));
    setting.set(QStringLiteral("key"), key).set(QStringLiteral("value"), value);
    session.insert(setting, QStringLiteral("ON CONFLICT (\"key\") DO UPDATE SET \"value\" = excluded.\"value\""));
}

qint64 deleteSetting(DatabaseSession& session, const QString& key)
{
    return session.remove(kSettings, QStringLiteral("key = ?1"), {key});
}

} // namespace korvel::AppSettingsSql
