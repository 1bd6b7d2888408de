/*
 * Stores finished update attempts as one JSON array under a single preferences key. Adding a
 * record reads the whole list, puts the new one in front and writes the list back, cut to the
 * limit. Reading is all or nothing: one record that cannot be read makes the history come back
 * empty.
 */
#include "core/binaries/binary_update_history.h"

#include "core/binaries/tool_preferences.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_fields.h"

namespace korvel {

namespace {
// Changing this key would leave the history stored so far unread.
const QString historyKey = QStringLiteral("binary_update_history");
} // namespace

BinaryUpdateRecord BinaryUpdateRecord::fromJson(const Json& object)
{
    // Presence is tested before each access, since indexing a const object with an absent key is
    // not allowed by the JSON library.
    if (!object.is_object() || !object.contains("success") || !object["success"].is_boolean())
        throw std::runtime_error("bad record");
    BinaryUpdateRecord record;
    record.id = JsonFields::requiredText(object, "id");
    record.timestamp =
        QDateTime::fromString(JsonFields::requiredText(object, "timestamp"), Qt::ISODateWithMs);
    if (!record.timestamp.isValid())
        throw std::runtime_error("bad timestamp");
    record.success = object["success"].get<bool>();
    // A missing or unrecognised tool identifier does not refuse the record; it is read as yt-dlp.
    record.binaryType = binaryTypeFromId(JsonLenient::optionalText(object, "binaryType").value_or(QString()))
                            .value_or(BinaryType::ytDlp);
    record.oldVersion = JsonLenient::optionalText(object, "oldVersion");
    record.newVersion = JsonLenient::optionalText(object, "newVersion");
    // An absent code stays empty, while a present but unfamiliar name becomes the unknown code.
    if (auto code = JsonLenient::optionalText(object, "errorCode"))
        record.errorCode = binaryUpdateErrorCodeFromString(*code);
    record.errorDetail = JsonLenient::optionalText(object, "errorDetail");
    return record;
}

Json BinaryUpdateRecord::toJson() const
{
    Json object = Json::object();
    object["id"] = id.toStdString();
    object["binaryType"] = binaryId(binaryType).toStdString();
    object["timestamp"] = timestamp.toString(Qt::ISODateWithMs).toStdString();
    object["success"] = success;
    // Empty optional fields are left out rather than written as null, and fromJson reads their
    // absence as empty again.
    if (oldVersion)
        object["oldVersion"] = oldVersion->toStdString();
    if (newVersion)
        object["newVersion"] = newVersion->toStdString();
    if (errorCode)
        object["errorCode"] = toString(*errorCode).toStdString();
    if (errorDetail)
        object["errorDetail"] = errorDetail->toStdString();
    return object;
}

BinaryUpdateHistoryService::BinaryUpdateHistoryService(std::shared_ptr<ToolPreferences> preferences)
    : m_preferences(std::move(preferences))
{
}

QList<BinaryUpdateRecord> BinaryUpdateHistoryService::getHistory() const
{
    const auto stored = m_preferences->text(historyKey);
    if (!stored)
        return {};
    try {
        const Json list = parseBoundedJson(stored->toUtf8());
        if (!list.is_array())
            return {};
        QList<BinaryUpdateRecord> records;
        // An exception from any element leaves the loop, and the records collected before it are
        // dropped with it.
        for (const Json& element : list)
            records << BinaryUpdateRecord::fromJson(element);
        return records;
    } catch (const std::exception&) {
        return {};
    }
}

QList<BinaryUpdateRecord> BinaryUpdateHistoryService::getHistoryForType(BinaryType type) const
{
    QList<BinaryUpdateRecord> records;
    for (const BinaryUpdateRecord& record : getHistory()) {
        if (record.binaryType == type)
            records << record;
    }
    return records;
}

void BinaryUpdateHistoryService::addRecord(const BinaryUpdateRecord& record)
{
    // A stored list that cannot be read counts as empty, so the new record then starts a fresh
    // one.
    QList<BinaryUpdateRecord> records = getHistory();
    records.prepend(record);
    Json list = Json::array();
    // With 20 records stored, prepending makes 21 and the loop writes the first 20, so the oldest
    // falls out.
    for (qsizetype i = 0; i < records.size() && i < maxRecords; ++i)
        list.push_back(records[i].toJson());
    m_preferences->setText(historyKey, QString::fromStdString(list.dump()));
}

} // namespace korvel
