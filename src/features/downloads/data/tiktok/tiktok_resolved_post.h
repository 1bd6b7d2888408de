/*
 * Plain data for a resolved TikTok post, its catalog together with fetch details per variant, plus
 * the exception type that carries a message.
 */
#pragma once

#include "features/downloads/domain/entities/tiktok_catalog.h"
#include "features/downloads/domain/extraction/gallery_dl_records.h"

#include <exception>
#include <string>

namespace korvel {

// Where and how to fetch one variant of a resolved TikTok post.
struct TikTokVariantReceipt {
    TikTokMediaVariant variant;
    QString url;
    std::optional<QString> filename;
    HttpHeaderList headers;
    QString label;
};

struct TikTokResolvedPost {
    TikTokPostCatalog catalog;
    QList<TikTokVariantReceipt> receipts;
};

class TikwmException final : public std::exception {
public:
    // m_what is built from the stored message, because the parameter has been moved from;
    // m_message must therefore stay declared first.
    explicit TikwmException(QString message)
        : m_message(std::move(message))
        , m_what(("TikwmException: " + m_message).toStdString())
    {
    }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    // Kept as a member so that the pointer returned by what() stays valid as long as the
    // exception.
    std::string m_what;
};

} // namespace korvel
