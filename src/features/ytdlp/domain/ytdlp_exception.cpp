/*
 * Builds the exception's text once and derives the error code and the retry delay from its type,
 * message and metadata on request. A typed failure maps straight to a code, and only `unknown`
 * needs its message classified.
 */
#include "features/ytdlp/domain/ytdlp_exception.h"

#include "features/ytdlp/domain/download_error_classifier.h"

#include <array>

namespace korvel {

// m_what must stay declared last in the class, because members initialise in declaration order and
// toString() reads m_type and m_message.
YtDlpException::YtDlpException(YtDlpErrorType type, QString message, QVariantMap metadata)
    : m_type(type)
    , m_message(std::move(message))
    , m_metadata(std::move(metadata))
    , m_what(toString().toStdString()) {}

QString YtDlpException::toString() const {
    return QStringLiteral("YtDlpException(") + korvel::toString(m_type) + QStringLiteral("): ") + m_message;
}

DownloadErrorCode YtDlpException::downloadErrorCode() const {
    if (m_type != YtDlpErrorType::unknown) {
        return downloadErrorCodeFor(m_type);
    }
    return DownloadErrorClassifier::classifyMessage(DownloadErrorClassifier::failureLineOf(m_message));
}

// Tries the keys in order and returns the first usable number. A value that is negative or not
// numeric does not end the search. Fractions are cut off, so 2.9 gives 2.
std::optional<int> YtDlpException::retryAfterSeconds() const {
    static const std::array<QString, 4> keys{QStringLiteral("retryAfterSeconds"), QStringLiteral("retry_after_seconds"),
                                             QStringLiteral("retryAfter"), QStringLiteral("retry_after")};
    for (const auto& key : keys) {
        const auto it = m_metadata.constFind(key);
        if (it == m_metadata.constEnd()) {
            continue;
        }
        bool ok = false;
        const double seconds = it->toDouble(&ok);
        if (ok && seconds >= 0) {
            return static_cast<int>(seconds);
        }
    }
    return std::nullopt;
}

} // namespace korvel
