#pragma once

#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/youtube_search/domain/youtube_search_result.h"
#include "features/youtube_search/presentation/result_download_index.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The rows of a YouTube result list. A further page appends rows, so the
// list keeps its place; any other change resets it. Each row shows the
// newest download of its video, with the live bytes of that download's
// progress snapshot, or a preparing chip while the URL field extracts it.
class YouTubeResultListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        Key = Qt::UserRole + 1,
        ResultId,
        Title,
        Channel,
        Meta,
        Duration,
        Thumbnail,
        IsChannel,
        Url,
        // The action area: "" (none), "preparing", "progress", "retry" or "completed".
        Actions,
        // The progress chip: "n%" while downloading, else the status's label.
        DownloadText,
        // The fraction done while downloading with a known size; -1 spins.
        DownloadProgress,
        // A completed download's quality, file type and size.
        DownloadedHint,
        Description,
        // A channel's "@handle" from its address; empty without one.
        Identity,
    };
    // What a row shows of its matched download; equal values change nothing.
    struct Matched {
        qsizetype at = -1;
        qint64 id = 0;
        DownloadStatus status = DownloadStatus::pending;
        qint64 downloadedBytes = 0;
        qint64 totalBytes = 0;
        qint64 speed = 0;
        bool operator==(const Matched& other) const {
            return id == other.id && status == other.status && downloadedBytes == other.downloadedBytes &&
                   totalBytes == other.totalBytes && speed == other.speed;
        }
    };
    // The views and upload age of a result, as its row shows them.
    using Describe = std::function<QString(const YouTubeSearchResult&)>;
    // The live progress of a download, none when nothing is known of it.
    using Snapshots = std::function<std::optional<DownloadProgressSnapshot>(qint64 id)>;

    explicit YouTubeResultListModel(Describe describe, TextLookup tr = {}, QObject* parent = nullptr);

    void setResults(const QList<YouTubeSearchResult>& results);
    // The downloads of a new revision; only rows whose match changed are told.
    void setDownloads(DownloadRecords downloads, QSet<qint64> stagedDeletions = {});
    void setSnapshots(Snapshots snapshots) { m_snapshots = std::move(snapshots); }
    // A progress tick: each matched row reads its download's snapshot again.
    void refreshProgress();
    // The URL the URL field extracts right now, none when it extracts nothing.
    void setExtracting(std::optional<QString> url);
    const QList<YouTubeSearchResult>& results() const { return m_results; }
    // The download a row shows, with its live bytes; none without a match.
    std::optional<DownloadEntity> shownDownload(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Only an http(s) image address is loaded; anything else shows the placeholder.
    static QString loadableImage(const std::optional<QString>& url);
    // "1080p  ·  MP4  ·  12.50 MB", each part left out when it gives nothing.
    static QString downloadedHint(const DownloadEntity& download);

private:
    std::optional<Matched> matchedIn(const ResultDownloadIndex& index, const YouTubeSearchResult& result) const;
    ResultDownloadIndex indexFor(const QList<YouTubeSearchResult>& results);
    bool preparing(const YouTubeSearchResult& result) const;
    QVariant downloadData(int row, int role) const;
    void changedRow(qsizetype row, const QList<int>& roles);

    Describe m_describe;
    TextLookup m_tr;
    Snapshots m_snapshots;
    DownloadRecords m_downloads;
    QSet<qint64> m_stagedDeletions;
    ResultDownloadIndex::KeyCache m_keys;
    std::optional<QString> m_extracting;
    QList<YouTubeSearchResult> m_results;
    QList<std::optional<Matched>> m_matched;
    QList<bool> m_preparing;
};

} // namespace korvel
