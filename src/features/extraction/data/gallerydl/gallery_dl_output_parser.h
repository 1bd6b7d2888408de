#pragma once

#include "core/utils/json.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QDateTime>
#include <exception>
#include <optional>

namespace korvel {

// gallery-dl listed no item but queued another page.
class GalleryDlQueueRedirect final : public std::exception {
public:
    explicit GalleryDlQueueRedirect(QString url)
        : m_url(std::move(url))
    {
    }
    const QString& url() const { return m_url; }
    const char* what() const noexcept override { return "gallery-dl queued another page"; }

private:
    QString m_url;
};

// Reads gallery-dl's "--dump-json" message list.
namespace GalleryDlOutputParser {
// Throws GalleryDlException or GalleryDlQueueRedirect.
GalleryDlInfo parse(const QString& url, const QByteArray& output);

// The text form of a scalar as gallery-dl would print it; empty for null,
// lists and objects.
QString scalarText(const Json& value);

std::optional<QString> extractUploader(const Json& metadata);
std::optional<QString> extractDescription(const Json& metadata);
std::optional<QString> extractThumbnail(const Json& metadata);
std::optional<QDateTime> extractUploadDate(const Json& metadata);
std::optional<std::chrono::seconds> extractDuration(const Json& metadata);
std::optional<QDateTime> parseDate(const Json& value);
std::optional<qint64> parseInt(const Json& value);
HttpHeaderList parseHttpHeaders(const Json& value);
bool isUnsafeForwardHeader(const QString& name);
QString guessExtension(const QString& url);
QString truncateRunes(const QString& text, int max);
} // namespace GalleryDlOutputParser

} // namespace korvel
