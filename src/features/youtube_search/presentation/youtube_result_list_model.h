#pragma once

#include "features/youtube_search/domain/youtube_search_result.h"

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
    enum Role { Key = Qt::UserRole + 1, ResultId, Title, Channel, Meta, Duration, Thumbnail, IsChannel, Url };
    // The views and upload age of a result, as its row shows them.
    using Describe = std::function<QString(const YouTubeSearchResult&)>;

    explicit YouTubeResultListModel(Describe describe, QObject* parent = nullptr);

    void setResults(const QList<YouTubeSearchResult>& results);
    const QList<YouTubeSearchResult>& results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Only an http(s) image address is loaded; anything else shows the placeholder.
    static QString loadableImage(const std::optional<QString>& url);

private:
    Describe m_describe;
    QList<YouTubeSearchResult> m_results;
};

} // namespace korvel
