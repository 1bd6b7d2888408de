#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

namespace korvel {

// Transfer progress; `postProcessing` announces that the transfer is done and
// a conversion of the file starts.
struct GalleryDlProgressUpdate {
    double progress = 0;
    std::optional<QString> status;
    bool postProcessing = false;
};

// A finished file now stands at `path` in the download folder; `itemIndex`
// is its 1-based number within a batch.
struct GalleryDlOutputPublishing {
    QString path;
    std::optional<int> itemIndex;
};

// The three optional fields are set only by a batch.
struct GalleryDlDownloadComplete {
    QStringList files;
    std::optional<QList<int>> completedItems;
    std::optional<QList<int>> failedItems;
    std::optional<int> expectedItemCount;
};

// `fallbackAllowed` tells the data source that another route may still be tried.
struct GalleryDlDownloadError {
    QString message;
    bool fallbackAllowed = true;
};

struct GalleryDlDownloadCancelled {};

// How a gallery download ended.
using GalleryDlTerminalEvent =
    std::variant<GalleryDlDownloadComplete, GalleryDlDownloadError, GalleryDlDownloadCancelled>;
// What a gallery download reports before it ends.
using GalleryDlInterimEvent = std::variant<GalleryDlProgressUpdate, GalleryDlOutputPublishing>;
using GalleryDlEventSink = std::function<void(const GalleryDlInterimEvent&)>;

// One gallery download plan as the data source runs it.
struct GalleryDlDownloadRequest {
    QString url;
    QString outputDir;
    // Base name without extension; it begins with the download's own prefix.
    QString outputFilename;
    std::optional<QString> range;
    int expectedItemCount = 1;
    bool imageOnly = false;
    bool videoOnly = false;
    std::optional<QString> cookiesFile;
    std::optional<QString> cookiesFromBrowser;
    std::optional<QString> proxyUrl;
    std::optional<qint64> speedLimitBytes;
    std::optional<QString> audioFormat;
    std::optional<int> audioBitrateKbps;
    std::optional<QString> ffmpegPath;
};

} // namespace korvel
