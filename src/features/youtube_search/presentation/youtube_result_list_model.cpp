#include "features/youtube_search/presentation/youtube_result_list_model.h"

#include <QUrl>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

YouTubeResultListModel::YouTubeResultListModel(Describe describe, QObject* parent)
    : QAbstractListModel(parent)
    , m_describe(std::move(describe)) {}

void YouTubeResultListModel::setResults(const QList<YouTubeSearchResult>& results) {
    if (results == m_results)
        return;
    const qsizetype kept = m_results.size();
    const bool appended = kept > 0 && results.size() > kept &&
                          std::equal(m_results.cbegin(), m_results.cend(), results.cbegin());
    if (appended) {
        beginInsertRows({}, int(kept), int(results.size() - 1));
        m_results = results;
        endInsertRows();
        return;
    }
    beginResetModel();
    m_results = results;
    endResetModel();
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
    default: return {};
    }
}

QHash<int, QByteArray> YouTubeResultListModel::roleNames() const {
    return {{Key, "key"},         {ResultId, "resultId"},   {Title, "title"},
            {Channel, "channel"}, {Meta, "meta"},           {Duration, "duration"},
            {Thumbnail, "thumbnail"}, {IsChannel, "isChannel"}, {Url, "url"}};
}

} // namespace korvel
