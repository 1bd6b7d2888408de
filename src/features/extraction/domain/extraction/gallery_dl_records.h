/*
 * Plain records that carry a gallery-dl result, plus the exception that reports a failed run. One
 * info holds the post's details and owns its items by value; each item describes one media file.
 * Optional fields keep "not known" apart from an empty or zero value.
 */
#pragma once

#include "features/download_model/domain/entities/tiktok_catalog.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

// Request headers in their order; names are unique.
using HttpHeaderList = std::vector<std::pair<QString, QString>>;

struct GalleryDlItem {
    // Counts from 1 by default. It becomes the locator when no TikTok variant applies, so item 3
    // is asked for as "gallerydl:3".
    int index = 1;
    QString url;
    std::optional<QString> filename;
    QString extension;
    std::optional<qint64> filesize;
    std::optional<int> width;
    std::optional<int> height;
    std::optional<QString> label;
    HttpHeaderList headers;
    std::optional<TikTokVariantIdentity> tiktokVariant;

    bool isVideo() const;
    bool isImage() const;
    bool isAudio() const;
};

struct GalleryDlInfo {
    QString url;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> uploader;
    QString category = QStringLiteral("unknown");
    std::optional<QString> thumbnail;
    std::optional<std::chrono::seconds> duration;
    std::optional<QDateTime> uploadDate;
    QList<GalleryDlItem> items;

    static QString fallbackTitleFor(const QList<GalleryDlItem>& items, const std::optional<QString>& uploader);
};

// A new value needs its name at the same position in the table that toString reads.
enum class GalleryDlErrorType { binaryNotFound, loginRequired, noResults, rateLimited, networkError, timeout, unsupportedUrl, unknown };
// "GalleryDlErrorType.loginRequired"
QString toString(GalleryDlErrorType type);

class GalleryDlException final : public std::exception {
public:
    GalleryDlException(GalleryDlErrorType type, QString message);
    GalleryDlErrorType type() const { return m_type; }
    const QString& message() const { return m_message; }
    // "GalleryDlException(GalleryDlErrorType.x): message"
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    GalleryDlErrorType m_type;
    QString m_message;
    // Must stay declared after the type and message, since its initialiser reads both. It also
    // keeps the pointer from what() valid while the exception lives.
    std::string m_what;
};

} // namespace korvel
