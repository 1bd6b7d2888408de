#include "features/url_intake/domain/popup_action_result.h"

namespace korvel {

PopupActionResult PopupActionResult::startedWith(QString filename, std::optional<QString> notice,
                                                 std::optional<QString> operationId, std::optional<QString> sourceUrl)
{
    PopupActionResult result;
    result.kind = Kind::started;
    result.filename = std::move(filename);
    result.containerRecodeNotice = std::move(notice);
    result.operationId = std::move(operationId);
    result.sourceUrl = std::move(sourceUrl);
    return result;
}

PopupActionResult PopupActionResult::completedWith(QString filename, QString savedPath,
                                                   std::optional<QString> operationId, std::optional<QString> sourceUrl)
{
    PopupActionResult result;
    result.kind = Kind::completed;
    result.filename = std::move(filename);
    result.savedPath = std::move(savedPath);
    result.operationId = std::move(operationId);
    result.sourceUrl = std::move(sourceUrl);
    return result;
}

PopupActionResult PopupActionResult::failedWith(QString message, std::optional<QString> errorCode,
                                                std::optional<QString> operationId, std::optional<QString> sourceUrl)
{
    PopupActionResult result;
    result.kind = Kind::failed;
    result.message = std::move(message);
    result.errorCode = std::move(errorCode);
    result.operationId = std::move(operationId);
    result.sourceUrl = std::move(sourceUrl);
    return result;
}

PopupActionResult PopupActionResult::authRequiredFor(std::optional<QString> operationId,
                                                     std::optional<QString> sourceUrl)
{
    PopupActionResult result;
    result.kind = Kind::authRequired;
    result.operationId = std::move(operationId);
    result.sourceUrl = std::move(sourceUrl);
    return result;
}

} // namespace korvel
