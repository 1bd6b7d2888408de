/*
 * Adapts the runtime policy port to two stateless helpers and one shared holder. Message
 * classification and telemetry extraction go straight to static functions, while the manifest
 * check and the page stamp both go to the same DownloadRefererHolder.
 */
#include "features/extraction/data/runtime_policies/app_extraction_runtime_policies.h"

#include "core/utils/required_port.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "features/ytdlp/domain/telemetry_metadata_keys.h"

namespace korvel {

// The other methods use m_referers without testing it, so a set pointer has to be in place once
// construction ends.
AppExtractionRuntimePolicies::AppExtractionRuntimePolicies(std::shared_ptr<DownloadRefererHolder> referers)
    : m_referers(requiredPort(std::move(referers), "AppExtractionRuntimePolicies", "DownloadRefererHolder")) {
}

DownloadErrorCode AppExtractionRuntimePolicies::classifyMessage(const QString& message) const {
    return DownloadErrorClassifier::classifyMessage(message);
}

bool AppExtractionRuntimePolicies::isMembershipRequired(const QString& message) const {
    return DownloadErrorClassifier::isMembershipRequired(message);
}

bool AppExtractionRuntimePolicies::isHlsManifest(const QString& url) const {
    return m_referers->isHlsManifest(url);
}

std::optional<int> AppExtractionRuntimePolicies::extractHttpStatusCode(const QString& text) const {
    return TelemetryMetadataKeys::extractHttpStatusCode(text);
}

std::optional<QString> AppExtractionRuntimePolicies::extractFormatProtocol(const QString& text) const {
    return TelemetryMetadataKeys::extractFormatProtocol(text);
}

void AppExtractionRuntimePolicies::stampPageContext(const QString& mediaUrl, const QString& pageUrl,
                                                    const std::optional<QString>& title,
                                                    const std::optional<QString>& thumbnail,
                                                    bool isAdaptiveManifest) {
    // The two empty braces pass default values for the holder's parameters between thumbnail and
    // manifest flag, as this port carries nothing for them.
    m_referers->stamp(mediaUrl, pageUrl, title, thumbnail, {}, {}, isAdaptiveManifest);
}

} // namespace korvel
