#pragma once

#include "core/utils/json.h"
#include "features/download_model/domain/entities/download_error_code.h"

#include <QString>
#include <functional>
#include <optional>

// The services extraction calls that other parts of the application own.
namespace korvel::ports {

// The failure classification and page context of the download runtime
// policies; required, so an extraction never classifies blind.
class ExtractionRuntimePolicies {
public:
    virtual ~ExtractionRuntimePolicies() = default;
    virtual DownloadErrorCode classifyMessage(const QString& message) const = 0;
    virtual bool isMembershipRequired(const QString& message) const = 0;
    virtual bool isHlsManifest(const QString& url) const = 0;
    virtual std::optional<int> extractHttpStatusCode(const QString& text) const = 0;
    virtual std::optional<QString> extractFormatProtocol(const QString& text) const = 0;
    // Records the page in which a media URL was published, so that its
    // extraction and download send that page as referer.
    virtual void stampPageContext(const QString& mediaUrl, const QString& pageUrl, const std::optional<QString>& title,
                                  const std::optional<QString>& thumbnail, bool isAdaptiveManifest) = 0;
};

// Where a successful extraction records the browser whose cookies served it
// (none forgets an earlier record), so that the download that follows reads
// the same browser's cookies.
class ExtractionCookieSources {
public:
    virtual ~ExtractionCookieSources() = default;
    virtual void remember(const QString& url, const std::optional<QString>& browser) = 0;
};

// What the backend's error report receives for a failed extraction.
struct ExtractionFailureReport {
    QString url;
    QString platform;
    DownloadErrorCode errorCode = DownloadErrorCode::unknown;
    QString errorPhase;
    QString errorMessage;
    Json metadata = Json::object();
};
// The backend's error report of failed extractions.
class ExtractionFailureReports {
public:
    virtual ~ExtractionFailureReports() = default;
    // Hands a failure over without waiting for it to be sent.
    virtual void report(const ExtractionFailureReport& failure) = 0;
};

} // namespace korvel::ports
