#pragma once

#include "features/extraction/domain/extraction/gallery_dl_progress_event.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

// A failure of a direct transfer whose message the user sees.
class DirectDownloadException final : public std::exception {
public:
    explicit DirectDownloadException(QString message)
        : m_message(std::move(message)), m_what(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// What the gallery downloads of one data source have in flight, by key. A
// key begins with its plan's process key, so a cancel of the plan finds it.
struct GalleryTransferRegistry {
    struct Handle {
        QString partFile;
        std::function<void()> cancel;
    };
    QHash<QString, Handle> handles;
    QSet<QString> cancelledKeys;
    // Output folders whose stale workspaces were swept in this run.
    QSet<QString> sweptDirectRoots;
    QSet<QString> sweptCliRoots;
};

struct GalleryDirectItemRequest {
    GalleryDlItem item;
    std::optional<QString> cookiesFile;
    QString outputDir;
    QString outputFilename;
    QString processKey;
    std::optional<QString> proxyUrl;
    std::optional<qint64> speedLimitBytes;
    QString referer;
};

// Lower-cased without its first dot when it is 1 to 8 letters or digits, else "bin".
QString gallerySafeExtension(const QString& text);

// The Cookie header that the Netscape cookie jar gives for the URL; none
// without a jar or without a matching cookie. A jar that breaks any rule is
// refused whole with "Invalid cookie jar".
std::optional<QString> galleryCookieHeaderFor(const QUrl& url, const std::optional<QString>& cookiesFile,
                                              qint64 nowSeconds);

// Moves the file to the wanted name, else "name (k).ext" for the first free k
// below 10,000, never replacing a file; answers where it landed.
QCoro::Task<QString> publishGalleryMedia(QString source, QString target);

// Fetches one resolved item into a private workspace in the output folder,
// checks it and publishes it. Always ends with one terminal event; throws only
// what no route can recover from.
QCoro::Task<GalleryDlTerminalEvent> downloadGalleryDirectItem(GalleryDirectItemRequest request,
                                                              GalleryDlEventSink sink,
                                                              std::shared_ptr<GalleryTransferRegistry> registry);

} // namespace korvel
