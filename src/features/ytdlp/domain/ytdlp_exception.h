#pragma once

#include "features/ytdlp/domain/ytdlp_error_type.h"

#include <QVariantMap>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

// A classified yt-dlp failure. The metadata carries the facts that recovery
// reads ("partial_bytes", "looks_like_http_403", "yt_dlp_version"...).
class YtDlpException final : public std::exception {
public:
    YtDlpException(YtDlpErrorType type, QString message, QVariantMap metadata = {});

    YtDlpErrorType type() const { return m_type; }
    const QString& message() const { return m_message; }
    const QVariantMap& metadata() const { return m_metadata; }
    // "YtDlpException(<type>): <message>"
    QString toString() const;
    // The code of the type; for `unknown`, the classifier's code of the
    // message's failure line.
    DownloadErrorCode downloadErrorCode() const;
    // The wait the site asked for, from any of the keys it is found under.
    std::optional<int> retryAfterSeconds() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    YtDlpErrorType m_type;
    QString m_message;
    QVariantMap m_metadata;
    std::string m_what;
};

} // namespace korvel
