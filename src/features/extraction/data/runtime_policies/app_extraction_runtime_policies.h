#pragma once

#include "features/extraction/domain/extraction/extraction_ports.h"

#include <memory>

namespace korvel {

class DownloadRefererHolder;

// The application's failure classification, membership check and telemetry
// facts of failure texts, with the page contexts kept in the process's one
// referer holder, so an extraction and the download after it agree.
class AppExtractionRuntimePolicies final : public ports::ExtractionRuntimePolicies {
public:
    explicit AppExtractionRuntimePolicies(std::shared_ptr<DownloadRefererHolder> referers);

    DownloadErrorCode classifyMessage(const QString& message) const override;
    bool isMembershipRequired(const QString& message) const override;
    bool isHlsManifest(const QString& url) const override;
    std::optional<int> extractHttpStatusCode(const QString& text) const override;
    std::optional<QString> extractFormatProtocol(const QString& text) const override;
    void stampPageContext(const QString& mediaUrl, const QString& pageUrl,
                          const std::optional<QString>& title, const std::optional<QString>& thumbnail,
                          bool isAdaptiveManifest) override;

private:
    std::shared_ptr<DownloadRefererHolder> m_referers;
};

} // namespace korvel
