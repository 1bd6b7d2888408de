/*
 * Reads a failure code from a row's stored error and decides which codes warrant another run with
 * the browser's recipe.
 */
#include "features/download_runtime/domain/runtime/retry_request.h"

#include "features/ytdlp/domain/download_error_classifier.h"

namespace korvel {

DownloadErrorCode storedFailureCode(const DownloadEntity& row) {
    // The argument of value_or is evaluated even when a stored code is found, so the classifier
    // runs each time; a row without a message is classified as "unknown".
    return DownloadErrorCodeX::fromStoredMessage(row.errorMessage)
        .value_or(DownloadErrorClassifier::classifyMessage(row.errorMessage.value_or(QStringLiteral("unknown"))));
}

bool shouldFallbackBrowserRecipeAfterFailure(const std::optional<QString>& browserIntentId, DownloadErrorCode code) {
    if (!browserIntentId)
        return false;
    switch (code) {
    case DownloadErrorCode::accessDenied:
    case DownloadErrorCode::videoNotFound:
    case DownloadErrorCode::extractorOutdated:
    case DownloadErrorCode::formatUnavailable:
    case DownloadErrorCode::contentUnavailable:
    case DownloadErrorCode::loginRequired:
    case DownloadErrorCode::ageRestricted:
        return true;
    default:
        return false;
    }
}

} // namespace korvel
