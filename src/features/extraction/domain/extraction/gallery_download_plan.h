#pragma once

#include "features/media_output/domain/media_output_request.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

struct StartDownloadRequest;

// An output already published into the save folder.
struct GalleryPublishedOutput {
    // A bare file name.
    QString file;
    std::optional<int> item;
    bool published = false;
    bool operator==(const GalleryPublishedOutput&) const = default;
};

// Everything a gallery-dl row needs to run again, kept in its execution plan.
// Immutable; the `with...` members make copies.
struct GalleryDownloadPlan {
    QString outputFilename;
    std::optional<QString> range;
    int expectedItemCount = 1;
    bool imageOnly = false;
    bool videoOnly = false;
    std::optional<QString> audioFormat;
    std::optional<int> audioBitrateKbps;
    std::optional<MediaOutputRequest> outputRequest;
    std::optional<QString> proxyUrl;
    std::optional<qint64> speedLimitBytes;
    // The plan decided its proxy when it was made (versions 2 and 3).
    bool hasRecordedProxy = true;
    QList<GalleryPublishedOutput> publishedOutputs;
    // A single file fetched from its own link: its output is named after the
    // link's file ("clip.mp4"), not with the download's prefix, and the
    // receipts alone tell a restarted download which output is its own.
    bool directFile = false;

    bool operator==(const GalleryDownloadPlan&) const = default;

    // None for anything that breaks a rule; never throws.
    static std::optional<GalleryDownloadPlan> tryFromJsonString(const std::optional<QString>& text);
    QString toJsonString() const;
    // The name stem handed to the engine: "d<id>_<outputFilename>", or the
    // stem alone for a direct file.
    QString outputFilenameForDownload(qint64 downloadId) const;
    GalleryDownloadPlan withRange(std::optional<QString> value) const;
    GalleryDownloadPlan withPublishedOutputs(QList<GalleryPublishedOutput> value) const;
    // The item numbers a browser collection still has to deliver, ascending.
    std::optional<QList<int>> browserSelection() const;

    // The plan of a new download from its start request and resolved audio format.
    static GalleryDownloadPlan forNewDownload(const StartDownloadRequest& request,
                                              const std::optional<QString>& audioFormat);
};

// Item numbers of a "browser-items:" range, valid only when 1 to `count`
// and strictly increasing; none for another range, none for a broken list.
std::optional<QList<int>> parseBrowserItemNumbers(const QString& range, int count);

// The audio format of a gallery start: none for images and subtitles, "mp3"
// by default for a TikTok sound.
std::optional<QString> resolveGalleryAudioFormat(const std::optional<QString>& requested, const QString& locator,
                                                 bool imageOrSubtitle);

} // namespace korvel
