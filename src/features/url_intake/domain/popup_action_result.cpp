/*
 * Builds results through one helper that sets the kind, operation id and source URL, after which
 * the factories fill in the fields their kind uses. Fields of other kinds keep their defaults, so
 * they cannot make two results of the same kind compare unequal.
 */
#include "features/url_intake/domain/popup_action_result.h"

namespace korvel {

namespace {

// A result of `kind` about one operation on one source.
PopupActionResult ofKind(PopupActionResult::Kind kind, std::optional<QString> operationId,
                         std::optional<QString> sourceUrl)
{
    // A fresh result starts as failed, so the kind has to be set here for the other outcomes.
    PopupActionResult result;
    result.kind = kind;
    result.operationId = std::move(operationId);
    result.sourceUrl = std::move(sourceUrl);
    return result;
}

} // namespace

PopupActionResult PopupActionResult::startedWith(QString filename, std::optional<QString> notice,
                                                 std::optional<QString> operationId, std::optional<QString> sourceUrl)
{
    PopupActionResult result = ofKind(Kind::started, std::move(operationId), std::move(sourceUrl));
    result.filename = std::move(filename);
    result.containerRecodeNotice = std::move(notice);
    return result;
}

PopupActionResult PopupActionResult::completedWith(QString filename, QString savedPath,
                                                   std::optional<QString> operationId, std::optional<QString> sourceUrl)
{
    // The recode notice stays unset here, even if the started result of the same operation carried
    // one.
    PopupActionResult result = ofKind(Kind::completed, std::move(operationId), std::move(sourceUrl));
    result.filename = std::move(filename);
    result.savedPath = std::move(savedPath);
    return result;
}

PopupActionResult PopupActionResult::failedWith(QString message, std::optional<QString> errorCode,
                                                std::optional<QString> operationId, std::optional<QString> sourceUrl)
{
    PopupActionResult result = ofKind(Kind::failed, std::move(operationId), std::move(sourceUrl));
    result.message = std::move(message);
    result.errorCode = std::move(errorCode);
    return result;
}

PopupActionResult PopupActionResult::authRequiredFor(std::optional<QString> operationId,
                                                     std::optional<QString> sourceUrl)
{
    // Message and error code stay empty, so the kind alone tells a needed sign-in from a failure.
    return ofKind(Kind::authRequired, std::move(operationId), std::move(sourceUrl));
}

} // namespace korvel
