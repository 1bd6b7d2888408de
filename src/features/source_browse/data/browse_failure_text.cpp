#include "features/source_browse/data/browse_failure_text.h"

#include "core/errors/app_exception.h"
#include "features/ytdlp/domain/download_error_classifier.h"

namespace korvel {

QString BrowseFailureText::readableMessage(const std::exception_ptr& error) {
    // Extractor failures carry their own English text; no translation key is looked up here.
    return AppExceptionX::readableMessage(error, [](const QString& key) { return key; });
}

bool BrowseFailureText::isAuthenticationWall(const QString& message) {
    return DownloadErrorClassifier::isAuthResolvableAfterLogin(
        DownloadErrorClassifier::classifyMessage(message), message);
}

bool BrowseFailureText::isAgeRestricted(const QString& message) {
    return DownloadErrorClassifier::classifyMessage(message) == DownloadErrorCode::ageRestricted;
}

} // namespace korvel
