#pragma once

#include "features/download_model/domain/entities/tiktok_catalog.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <exception>
#include <string>

namespace korvel {

// Where and how to fetch one variant of a resolved TikTok post.
struct TikTokVariantReceipt {
    TikTokMediaVariant variant;
    // An absolute https URL.
    QString url;
    std::optional<QString> filename;
    HttpHeaderList headers;
    QString label;
};

struct TikTokResolvedPost {
    TikTokPostCatalog catalog;
    // In the resolver's item order.
    QList<TikTokVariantReceipt> receipts;

    // The post in the shape of a gallery result: one item per receipt.
    GalleryDlInfo toGalleryDlInfo() const;
};

// A failure with one message; its text form names its kind.
class TikTokResolutionError : public std::exception {
public:
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    TikTokResolutionError(const char* kind, QString message);

private:
    QString m_message;
    std::string m_what;
};

// A failure of the TikTok resolver service.
class TikwmException final : public TikTokResolutionError {
public:
    explicit TikwmException(QString message)
        : TikTokResolutionError("TikwmException", std::move(message))
    {
    }
};

// Every failure of a TikTok post resolution, as its callers receive it.
class TikTokCatalogException final : public TikTokResolutionError {
public:
    explicit TikTokCatalogException(QString message)
        : TikTokResolutionError("TikTokCatalogException", std::move(message))
    {
    }
};

} // namespace korvel
