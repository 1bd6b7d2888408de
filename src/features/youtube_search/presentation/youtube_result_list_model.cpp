#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/url/url_normalizer.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/youtube_search/domain/channel_card.h"

#include <QUrl>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QList<int> kDownloadRoles{YouTubeResultListModel::Actions, YouTubeResultListModel::DownloadText,
                                YouTubeResultListModel::DownloadProgress, YouTubeResultListModel::DownloadedHint};

double fractionDone(const YouTubeResultListModel::Matched& matched) {
    if (matched.totalBytes <= 0)
        return 0;
    return std::clamp(double(matched.downloadedBytes) / double(matched.totalBytes), 0.0, 1.0);
}

} // namespace

YouTubeResultListModel::YouTubeResultListModel(Describe describe, TextLookup tr, QObject* parent)
    : QAbstractListModel(parent)
    , m_describe(std::move(describe))
    , m_tr(std::move(tr)) {}

std::optional<YouTubeResultListModel::Matched>
YouTubeResultListModel::matchedIn(const ResultDownloadIndex& index, const YouTubeSearchResult& result) const {
    const ResultDownloadIndex::Entry* entry = index.match(result);
    if (!entry)
        return std::nullopt;
    const DownloadEntity& download = m_downloads.at(entry->at);
    Matched matched{entry->at, download.id, download.status, download.downloadedBytes, download.totalBytes,
                    download.speed};
    if (m_snapshots)
        if (const std::optional<DownloadProgressSnapshot> live = m_snapshots(download.id);
            live && live->downloadId == download.id) {
            matched.downloadedBytes = live->downloadedBytes;
            matched.totalBytes = live->totalBytes;
            matched.speed = live->speed;
        }
    return matched;
}

ResultDownloadIndex YouTubeResultListModel::indexFor(const QList<YouTubeSearchResult>& results) {
    return ResultDownloadIndex(results, m_downloads, m_stagedDeletions, m_keys);
}

bool YouTubeResultListModel::preparing(const YouTubeSearchResult& result) const {
    return m_extracting && !result.isChannel() && UrlNormalizer::same(*m_extracting, result.url);
}

void YouTubeResultListModel::changedRow(qsizetype row, const QList<int>& roles) {
    const QModelIndex at = index(int(row));
    Q_EMIT dataChanged(at, at, roles);
}

void YouTubeResultListModel::setDownloads(DownloadRecords downloads, QSet<qint64> stagedDeletions) {
    m_downloads = std::move(downloads);
    m_stagedDeletions = std::move(stagedDeletions);
    const ResultDownloadIndex index = indexFor(m_results);
    for (qsizetype row = 0; row < m_results.size(); ++row) {
        std::optional<Matched> matched = matchedIn(index, m_results.at(row));
        const bool same = matched == m_matched.at(row);
        // The place in the new list is kept even when nothing shown changed.
        m_matched[row] = matched;
        if (!same)
            changedRow(row, kDownloadRoles);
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
    QList<bool> pending;
    for (const YouTubeSearchResult& result : results) {
        matched.append(matchedIn(index, result));
        pending.append(preparing(result));
    }
    if (appended) {
        beginInsertRows({}, int(kept), int(results.size() - 1));
        m_results = results;
        m_matched = std::move(matched);
        m_preparing = std::move(pending);
        endInsertRows();
        return;
    }
    beginResetModel();
    m_results = results;
    m_matched = std::move(matched);
    m_preparing = std::move(pending);
    endResetModel();
}

void YouTubeResultListModel::refreshProgress() {
    if (!m_snapshots)
        return;
    for (qsizetype row = 0; row < m_matched.size(); ++row) {
        std::optional<Matched>& matched = m_matched[row];
        if (!matched)
            continue;
        const std::optional<DownloadProgressSnapshot> live = m_snapshots(matched->id);
        if (!live || live->downloadId != matched->id ||
            (live->downloadedBytes == matched->downloadedBytes && live->totalBytes == matched->totalBytes &&
             live->speed == matched->speed))
            continue;
        matched->downloadedBytes = live->downloadedBytes;
        matched->totalBytes = live->totalBytes;
        matched->speed = live->speed;
        changedRow(row, {DownloadText, DownloadProgress, DownloadedHint});
    }
}

void YouTubeResultListModel::setExtracting(std::optional<QString> url) {
    if (url == m_extracting)
        return;
    m_extracting = std::move(url);
    for (qsizetype row = 0; row < m_results.size(); ++row) {
        const bool pending = preparing(m_results.at(row));
        if (pending == m_preparing.at(row))
            continue;
        m_preparing[row] = pending;
        changedRow(row, {Actions});
    }
}

std::optional<DownloadEntity> YouTubeResultListModel::shownDownload(int row) const {
    if (row < 0 || row >= m_matched.size() || !m_matched.at(row))
        return std::nullopt;
    const Matched& matched = *m_matched.at(row);
    DownloadEntity download = m_downloads.at(matched.at);
    download.downloadedBytes = matched.downloadedBytes;
    download.totalBytes = matched.totalBytes;
    download.speed = matched.speed;
    return download;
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

QString YouTubeResultListModel::downloadedHint(const DownloadEntity& download) {
    QStringList parts;
    if (const std::optional<QString> quality = DownloadListHelpers::displayQualityLabel(download.qualityLabel);
        quality && !quality->isEmpty())
        parts.append(*quality);
    const qsizetype dot = download.filename.lastIndexOf(u'.');
    if (dot > 0 && dot < download.filename.size() - 1)
        parts.append(download.filename.mid(dot + 1).toUpper());
    if (download.totalBytes > 0)
        parts.append(FileUtils::formatBytes(download.totalBytes));
    return parts.join(u"  ·  "_s);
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
    case Description: return result.description.value_or(QString()).trimmed();
    case Identity: return ChannelCard::channelIdentityLabel(result).value_or(QString());
    default: return downloadData(index.row(), role);
    }
}

QVariant YouTubeResultListModel::downloadData(int row, int role) const {
    const std::optional<Matched>& matched = m_matched.at(row);
    const bool downloading = matched && matched->status == DownloadStatus::downloading;
    switch (role) {
    case Actions:
        // Without a download of its own a row in the sheet offers nothing but
        // the preparing chip: the sheet's tap is the download.
        if (!matched)
            return m_preparing.at(row) ? u"preparing"_s : QString();
        if (matched->status == DownloadStatus::completed)
            return u"completed"_s;
        return matched->status == DownloadStatus::failed ? u"retry"_s : u"progress"_s;
    case DownloadText:
        if (!matched)
            return QString();
        if (downloading)
            return QString::number(std::clamp(qRound(fractionDone(*matched) * 100), 0, 100)) + u'%';
        return m_tr ? DownloadStatusX::displayLabel(matched->status, m_tr) : QString();
    case DownloadProgress: return downloading && fractionDone(*matched) > 0 ? fractionDone(*matched) : -1.0;
    case DownloadedHint:
        if (!matched || matched->status != DownloadStatus::completed)
            return QString();
        return downloadedHint(*shownDownload(row));
    default: return {};
    }
}

QHash<int, QByteArray> YouTubeResultListModel::roleNames() const {
    return {{Key, "key"},
            {ResultId, "resultId"},
            {Title, "title"},
            {Channel, "channel"},
            {Meta, "meta"},
            {Duration, "duration"},
            {Thumbnail, "thumbnail"},
            {IsChannel, "isChannel"},
            {Url, "url"},
            {Actions, "actions"},
            {DownloadText, "downloadText"},
            {DownloadProgress, "downloadProgress"},
            {DownloadedHint, "downloadedHint"},
            {Description, "description"},
            {Identity, "identity"}};
}

} // namespace korvel
