/*
 * Stores the user's sorting rules as one JSON list in the preferences and makes file names from
 * rename templates fit for use. Rules and their conditions convert themselves, and the repository
 * reads or replaces the list as a whole. Malformed stored data raises an error instead of giving a
 * partial list.
 */
#include "features/download_model/domain/entities/sorting_rule.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "core/utils/json_fields.h"

namespace korvel {
namespace {
// Counted in UTF-8 bytes, not characters.
constexpr int kMaxNameBytes = 255;
}

Json SortingCondition::toJson() const
{
    Json json = Json::object();
    json["platform"] = platform.toStdString();
    json["fileExtension"] = fileExtension.toStdString();
    json["urlContains"] = urlContains.toStdString();
    return json;
}

SortingCondition SortingCondition::fromJson(const Json& json)
{
    JsonFields::requireObject(json);
    return {JsonFields::optionalText(json, "platform").value_or(QString()),
            JsonFields::optionalText(json, "fileExtension").value_or(QString()),
            JsonFields::optionalText(json, "urlContains").value_or(QString())};
}

Json SortingRule::toJson() const
{
    Json json = Json::object();
    json["id"] = id.toStdString();
    json["name"] = name.toStdString();
    json["condition"] = condition.toJson();
    json["destFolder"] = destFolder.toStdString();
    json["renameTemplate"] = renameTemplate.toStdString();
    json["isEnabled"] = isEnabled;
    json["order"] = order;
    return json;
}

// The id, name and condition must be present, though the condition may be an empty object; the
// other keys fall back to the member defaults.
SortingRule SortingRule::fromJson(const Json& json)
{
    JsonFields::requireObject(json);
    SortingRule rule;
    rule.id = JsonFields::requiredText(json, "id");
    rule.name = JsonFields::requiredText(json, "name");
    rule.condition = SortingCondition::fromJson(JsonFields::required(json, "condition"));
    rule.destFolder = JsonFields::optionalText(json, "destFolder").value_or(QString());
    rule.renameTemplate = JsonFields::optionalText(json, "renameTemplate").value_or(QString());
    rule.isEnabled = JsonFields::optionalBool(json, "isEnabled").value_or(true);
    rule.order = JsonFields::optionalInteger(json, "order").value_or(0);
    return rule;
}

std::optional<QString> SortingRule::containedFileName(const QString& expandedName)
{
    // Trimmed before the checks, so " .. " is refused like "..".
    const QString name = expandedName.trimmed();
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return std::nullopt;
    if (name.toUtf8().size() <= kMaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place starts no extension: ".profile" is all stem.
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.toUtf8().size() >= kMaxNameBytes)
        return std::nullopt;
    QString stem = dot > 0 ? name.left(dot) : name;
    // Measured again after each cut because characters differ in byte length. 300 letters "a" with
    // ".mp4" end as 251 letters plus the 4 bytes of the extension.
    while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxNameBytes) {
        stem.chop(1);
        // Cutting one UTF-16 unit can split a surrogate pair; the leftover high half has to go
        // too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    // A 254-byte extension after the 2-byte stem "é" makes 256 bytes, so the stem is cut to
    // nothing and the name refused.
    if (stem.trimmed().isEmpty())
        return std::nullopt;
    return stem + extension;
}

// Keeps a reference, so the preferences must outlive the repository.
SharedPrefsSortingRuleRepository::SharedPrefsSortingRuleRepository(SortingRulePreferences& preferences)
    : m_preferences(preferences)
{
}

QList<SortingRule> SharedPrefsSortingRuleRepository::readRules() const
{
    const auto stored = m_preferences.getString(QString::fromLatin1(kPreferenceKey));
    if (!stored || stored->isEmpty())
        return {};
    const Json json = parseJsonLenient(stored->toUtf8());
    // Tested before the list check so that unparsable text and valid JSON of another shape raise
    // different errors.
    if (json.is_discarded())
        throw FormatError(QStringLiteral("Stored sorting rules are not JSON"));
    if (!json.is_array())
        throw JsonFieldTypeError(QStringLiteral("Stored sorting rules are not a list"));
    QList<SortingRule> rules;
    // Rules come back in stored order; their `order` field is not applied here.
    for (const Json& element : json)
        rules.append(SortingRule::fromJson(element));
    return rules;
}

void SharedPrefsSortingRuleRepository::writeRules(const QList<SortingRule>& rules)
{
    Json json = Json::array();
    for (const SortingRule& rule : rules)
        json.push_back(rule.toJson());
    if (!m_preferences.setString(QString::fromLatin1(kPreferenceKey), QString::fromStdString(json.dump())))
        throw StateError(QStringLiteral("Failed to persist sorting rules"));
}

// Nothing is awaited; an error from readRules() travels in the task and surfaces when it is
// awaited.
QCoro::Task<QList<SortingRule>> SharedPrefsSortingRuleRepository::getAllRules() { co_return readRules(); }

QCoro::Task<void> SharedPrefsSortingRuleRepository::saveRules(QList<SortingRule> rules)
{
    writeRules(rules);
    co_return;
}

} // namespace korvel
