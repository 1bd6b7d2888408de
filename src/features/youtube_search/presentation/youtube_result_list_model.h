#pragma once

#include "features/youtube_search/domain/youtube_search_result.h"
#include "features/youtube_search/presentation/result_download_index.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace korvel {

// The rows of a YouTube result list. A further page appends rows, so the
// list keeps its place; any other change resets it.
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
        // The matched download: "" without one, else "completed", "failed" or "active".
        DownloadState,
        // "n%" while downloading, else the status's label.
        DownloadText,
        DownloadProgress,
    };
    // What a row shows of its matched download; equal values change nothing.
    struct Matched {
        qint64 id = 0;
        DownloadStatus status = DownloadStatus::pending;
        double progress = 0;
        bool operator==(const Matched&) const = default;
    };
    // The views and upload age of a result, as its row shows them.
    using Describe = std::function<QString(const YouTubeSearchResult&)>;

    explicit YouTubeResultListModel(Describe describe, TextLookup tr = {}, QObject* parent = nullptr);

    void setResults(const QList<YouTubeSearchResult>& results);
    // The downloads of a new revision; only rows whose match changed are told.
    void setDownloads(QList<DownloadEntity> downloads, QSet<qint64> stagedDeletions = {});
    // A progress tick: each matched row reads its download's fraction done,
    // none when the registry holds nothing for it.
    void refreshProgress(const std::function<std::optional<double>(qint64 id)>& fraction);
    const QList<YouTubeSearchResult>& results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Only an http(s) image address is loaded; anything else shows the placeholder.
    static QString loadableImage(const std::optional<QString>& url);

private:
    static std::optional<Matched> matchedIn(const ResultDownloadIndex& index, const YouTubeSearchResult& result);
    ResultDownloadIndex indexFor(const QList<YouTubeSearchResult>& results);
    QVariant downloadData(const std::optional<Matched>& matched, int role) const;

    Describe m_describe;
    TextLookup m_tr;
    QList<DownloadEntity> m_downloads;
    QSet<qint64> m_stagedDeletions;
    ResultDownloadIndex::KeyCache m_keys;
    QList<YouTubeSearchResult> m_results;
    QList<std::optional<Matched>> m_matched;
};

} // namespace korvel
