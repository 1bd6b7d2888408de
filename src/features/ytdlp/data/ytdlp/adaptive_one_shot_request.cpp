/*
 * Decodes a base64 request body within a size limit, keeps it in memory and overwrites it when it
 * is discarded or the object is destroyed.
 */
#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"

#include "core/binaries/tool_errors.h"
#include "core/utils/url/validators.h"

#include <sodium.h>

namespace korvel {

namespace {
const QString kInvalid = QStringLiteral("adaptive_post_body_invalid");
}

AdaptiveOneShotRequest::AdaptiveOneShotRequest(const QString& bodyBase64, AdaptiveManifestHint hint,
                                               QString remoteUrl)
    : m_hint(hint)
    , m_remoteUrl(std::move(remoteUrl)) {
    if (!Validators::isDownloadableUrl(m_remoteUrl)) {
        throw FormatException(kInvalid);
    }
    const QByteArray encoded = bodyBase64.trimmed().toLatin1();
    // A longer text cannot decode to at most the limit.
    if (encoded.size() > (kMaxBodyBytes + 2) / 3 * 4) {
        throw FormatException(kInvalid);
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Base64 decodes in groups of three bytes, so the check above is only a rough bound. With a
    // limit of 4 it lets 8 characters through, which can hold 6 bytes.
    if (!decoded || decoded.decoded.size() > kMaxBodyBytes) {
        throw FormatException(kInvalid);
    }
    m_body = std::move(decoded.decoded);
}

AdaptiveOneShotRequest::~AdaptiveOneShotRequest() {
    discard();
}

void AdaptiveOneShotRequest::discard() {
    // The bytes are overwritten before clear gives up the buffer. Calling this again is harmless,
    // as the body is then empty.
    if (!m_body.isEmpty()) {
        sodium_memzero(m_body.data(), size_t(m_body.size()));
    }
    m_body.clear();
    m_discarded = true;
}

} // namespace korvel
