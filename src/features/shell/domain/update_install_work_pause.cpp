/*
 * Combines sets of paused work, converts them to and from JSON text, and builds the brand-specific
 * keys and the fingerprint of a ready update.
 */
#include "features/shell/domain/update_install_work_pause.h"

#include "core/utils/json.h"

#include <algorithm>

namespace korvel {

UpdateInstallWorkPause UpdateInstallWorkPause::merge(const std::optional<UpdateInstallWorkPause>& other) const
{
    UpdateInstallWorkPause merged = *this;
    if (other) {
        // The union keeps an id held by both sides once; without another pause the result is a
        // plain copy.
        merged.executionIds.unite(other->executionIds);
        merged.downloadIds.unite(other->downloadIds);
    }
    return merged;
}

QString UpdateInstallWorkPause::encode() const
{
    QStringList executions(executionIds.begin(), executionIds.end());
    // A QSet has no stable iteration order, so sorting makes equal pauses encode to the same text.
    std::sort(executions.begin(), executions.end());
    QList<qint64> downloads(downloadIds.begin(), downloadIds.end());
    std::sort(downloads.begin(), downloads.end());
    Json json = Json::object();
    // Creating the array first writes an empty set as [] rather than leaving its key out.
    json["execution_ids"] = Json::array();
    for (const QString& id : executions)
        json["execution_ids"].push_back(id.toStdString());
    json["download_ids"] = Json::array();
    for (qint64 id : downloads)
        json["download_ids"].push_back(id);
    return toQString(json.dump());
}

std::optional<UpdateInstallWorkPause> UpdateInstallWorkPause::decode(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const Json json = parseJsonLenient(text->toUtf8());
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    UpdateInstallWorkPause pause;
    // A missing or non-array member leaves its set empty, so {} decodes to an empty pause and not
    // to nullopt.
    if (const auto executions = json.find("execution_ids"); executions != json.end() && executions->is_array()) {
        for (const Json& id : *executions) {
            if (id.is_string() && !id.get<std::string>().empty())
                pause.executionIds.insert(toQString(id.get<std::string>()));
        }
    }
    if (const auto downloads = json.find("download_ids"); downloads != json.end() && downloads->is_array()) {
        for (const Json& id : *downloads) {
            // A number written as 5.0 parses as floating point and is skipped.
            if (id.is_number_integer())
                pause.downloadIds.insert(id.get<qint64>());
        }
    }
    return pause;
}

QString UpdateInstallWorkPause::prefsKey(const QString& brandName)
{
    return QStringLiteral("app_update_install_paused_work_") + brandName + QStringLiteral("_v1");
}

QString updateReadyNotificationKey(const QString& brandName)
{
    return QStringLiteral("app_update_ready_notification_") + brandName + QStringLiteral("_v1");
}

QString updateReadyFingerprint(const QString& brandName, const QString& version, const QString& checksum, bool mandatory)
{
    // The flag is part of the text, so a version that turns from optional to required gets a new
    // fingerprint.
    return QStringList{brandName, version, checksum, mandatory ? QStringLiteral("required") : QStringLiteral("optional")}
        .join(QLatin1Char('|'));
}

} // namespace korvel
