#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include <QUrl>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

YouTubeResultListModel::YouTubeResultListModel(Describe describe, TextLookup tr, QObject* parent)
    : QAbstractListModel(parent)
    , m_describe(std::move(describe))
    , m_tr(std::move(tr)) {}

std::optional<YouTubeResultListModel::Matched> YouTubeResultListModel::matchedIn(const ResultDownloadIndex& index,
                                                                                 const YouTubeSearchResult& result) {
    const ResultDownloadIndex::Entry* download = index.match(result);
    if (!download)
        return std::nullopt;
    return Matched{download->id, download->status, download->progress};
}

ResultDownloadIndex YouTubeResultListModel::indexFor(const QList<YouTubeSearchResult>& results) {
    return ResultDownloadIndex(results, m_downloads, m_stagedDeletions, m_keys);
}

void YouTubeResultListModel::setDownloads(QList<DownloadEntity> downloads, QSet<qint64> stagedDeletions) {
    m_downloads = std::move(downloads);
    m_stagedDeletions = std::move(stagedDeletions);
    const ResultDownloadIndex index = indexFor(m_results);
    for (qsizetype row = 0; row < m_results.size(); ++row) {
        std::optional<Matched> matched = matchedIn(index, m_results.at(row));
        if (matched == m_matched.at(row))
            continue;
        m_matched[row] = matched;
        const QModelIndex at = this->index(int(row));
        Q_EMIT dataChanged(at, at, {DownloadState, DownloadText, DownloadProgress});
    }
}

void YouTubeResultListModel::setResults(const QList<YouTubeSearchResult>& results) {
    if (results == m_results)
        return;
    const qsizetype kept = m_results.size();
    const bool appended = kept > 0 && results.size() > kept &&
                          std::equal(m_results.cbegin(), m_results.cend(), results.cbegin());
    const ResultDownloadIndex index = indexFor(results);
    QList<std::optional<Matched>> matched;
    for (const YouTubeSearchResult& result : results)
        matched.append(matchedIn(index, result));
    if (appended) {
        beginInsertRows({}, int(kept), int(results.size() - 1));
        m_results = results;
        m_matched = std::move(matched);
        endInsertRows();
        return;
    }
    beginResetModel();
    m_results = results;
    m_matched = std::move(matched);
    endResetModel();
}

void YouTubeResultListModel::refreshProgress(const std::function<std::optional<double>(qint64 id)>& fraction) {
    for (qsizetype row = 0; row < m_matched.size(); ++row) {
        std::optional<Matched>& matched = m_matched[row];
        if (!matched)
            continue;
        const std::optional<double> done = fraction(matched->id);
        if (!done || *done == matched->progress)
            continue;
        matched->progress = *done;
        const QModelIndex at = index(int(row));
        Q_EMIT dataChanged(at, at, {DownloadText, DownloadProgress});
    }
}

QString YouTubeResultListModel::loadableImage(const std::optional<QString>& url) {
    if (!url)
        return {};
    const QUrl parsed(url->trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return {};
    return parsed.toString(QUrl::FullyEncoded);
}

int YouTubeResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_results.size());
}

QVariant YouTubeResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_results.size())
        return {};
    const YouTubeSearchResult& result = m_results.at(index.row());
    switch (role) {
    case Key: return u"yt_sheet_"_s + result.url;
    case ResultId: return result.id;
    case Title: return result.title;
    case Channel: return result.channel.value_or(QString());
    case Meta: return m_describe ? m_describe(result) : QString();
    case Duration: return result.formattedDuration();
    case Thumbnail:
        return loadableImage(result.isChannel() ? result.thumbnail : result.highQualityThumbnail());
    case IsChannel: return result.isChannel();
    case Url: return result.url;
    default: return downloadData(m_matched.at(index.row()), role);
    }
}

QVariant YouTubeResultListModel::downloadData(const std::optional<Matched>& matched, int role) const {
    if (!matched)
        return role == DownloadProgress ? QVariant(0.0) : QVariant(QString());
    switch (role) {
    case DownloadState:
        return matched->status == DownloadStatus::completed ? u"completed"_s
               : matched->status == DownloadStatus::failed  ? u"failed"_s
                                                            : u"active"_s;
    case DownloadText:
        if (matched->status == DownloadStatus::downloading)
            return QString::number(std::clamp(qRound(matched->progress * 100), 0, 100)) + u'%';
        return m_tr ? DownloadStatusX::displayLabel(matched->status, m_tr) : QString();
    case DownloadProgress: return matched->progress;
    default: return {};
    }
}

QHash<int, QByteArray> YouTubeResultListModel::roleNames() const {
    return {{Key, "key"},         {ResultId, "resultId"},   {Title, "title"},
            {Channel, "channel"}, {Meta, "meta"},           {Duration, "duration"},
            {Thumbnail, "thumbnail"}, {IsChannel, "isChannel"}, {Url, "url"},
            {DownloadState, "downloadState"}, {DownloadText, "downloadText"}, {DownloadProgress, "downloadProgress"}};
}

} // namespace korvel
