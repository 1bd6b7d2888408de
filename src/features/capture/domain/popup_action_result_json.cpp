/*
 * Writes popup action results as JSON and reads them back, with "type" naming the kind and
 * deciding which other members belong to it. The reader checks the type and the two shared members
 * first, then what the kind requires, and gives none when a required part is missing. Both
 * directions must change together when a kind gains a member.
 */
#include "features/capture/domain/popup_action_result_json.h"

#include "core/utils/json_fields.h"

#include <array>

namespace korvel {

namespace {

// Indexed by the numeric value of the kind, so the order must follow the enumerators. The reader
// compares against the same names as literals of its own.
constexpr std::array<const char*, 4> kTypes{"started", "completed", "failed", "authRequired"};
// Counted in UTF-16 units, as QString does, so an emoji takes two: 128 units pass and 129 do not.
// Only the reader applies it.
constexpr qsizetype kLongestOperationId = 128;

// An unset text leaves its key out instead of writing null.
void putText(Json& json, const char* key, const std::optional<QString>& value) {
    if (value)
        json[key] = value->toStdString();
}

} // namespace

Json popupActionResultToJson(const PopupActionResult& result) {
    Json json = Json::object();
    json["type"] = kTypes[size_t(result.kind)];
    putText(json, "operationId", result.operationId);
    putText(json, "sourceUrl", result.sourceUrl);
    switch (result.kind) {
    case PopupActionResult::Kind::started:
        json["filename"] = result.filename.toStdString();
        putText(json, "containerRecodeNotice", result.containerRecodeNotice);
        break;
    case PopupActionResult::Kind::completed:
        json["filename"] = result.filename.toStdString();
        json["savedPath"] = result.savedPath.toStdString();
        break;
    case PopupActionResult::Kind::failed:
        json["message"] = result.message.toStdString();
        putText(json, "errorCode", result.errorCode);
        break;
    case PopupActionResult::Kind::authRequired:
        break;
    }
    return json;
}

std::optional<PopupActionResult> popupActionResultFromJson(const Json& json) {
    if (!json.is_object())
        return std::nullopt;
    const std::optional<QString> type = JsonLenient::optionalText(json, "type");
    if (!type)
        return std::nullopt;
    // The id may be absent, but a present one that is empty, too long or no text refuses the whole
    // result, which would otherwise be read as belonging to no operation.
    const Json* operation = JsonFields::member(json, "operationId");
    if (operation && (!operation->is_string() || operation->get_ref<const std::string&>().empty() ||
                      QString::fromStdString(operation->get<std::string>()).size() > kLongestOperationId))
        return std::nullopt;
    const Json* source = JsonFields::member(json, "sourceUrl");
    if (source && (!source->is_string() || source->get_ref<const std::string&>().empty()))
        return std::nullopt;
    const std::optional<QString> operationId = operation ? std::optional(jsonString(*operation)) : std::nullopt;
    const std::optional<QString> sourceUrl = source ? std::optional(jsonString(*source)) : std::nullopt;
    using namespace JsonFields;
    if (*type == u"started") {
        // From here on a member of the wrong type throws instead of giving none, unlike a wrong
        // "type" above.
        const auto filename = optionalText(json, "filename");
        if (!filename)
            return std::nullopt;
        return PopupActionResult::startedWith(*filename, optionalText(json, "containerRecodeNotice"), operationId,
                                              sourceUrl);
    }
    if (*type == u"completed") {
        const auto filename = optionalText(json, "filename");
        const auto savedPath = optionalText(json, "savedPath");
        if (!filename || !savedPath)
            return std::nullopt;
        return PopupActionResult::completedWith(*filename, *savedPath, operationId, sourceUrl);
    }
    if (*type == u"failed") {
        const auto message = optionalText(json, "message");
        if (!message)
            return std::nullopt;
        return PopupActionResult::failedWith(*message, optionalText(json, "errorCode"), operationId, sourceUrl);
    }
    // This kind needs no members of its own, so the two shared ones are enough.
    if (*type == u"authRequired")
        return PopupActionResult::authRequiredFor(operationId, sourceUrl);
    return std::nullopt;
}

} // namespace korvel
