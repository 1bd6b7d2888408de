#pragma once

#include "features/youtube_search/domain/instagram_author_search_result.h"
#include "features/youtube_search/domain/tiktok_author_search.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// The short form of a count: 1.5K, 2.5M, 1.0B, with "." in every locale.
QString compactCount(qint64 count);

// The TikTok creators or Instagram profiles a sheet tab lists, one row each.
class CreatorListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role { Key = Qt::UserRole + 1, Name, Secondary, AvatarUrl, Verified, Followers, Videos, Private, Label };
    struct Row {
        QString key;
        QString name;
        QString secondary;
        QString avatarUrl;
        bool verified = false;
        QString followers;
        QString videos;
        bool isPrivate = false;
        QString label;
        QString profileUrl;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    static Row rowOf(const TikTokAuthorSearchResult& author);
    static Row rowOf(const InstagramAuthorSearchResult& author);

    // Resets only when the rows differ.
    void setRows(QList<Row> rows);
    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
};

} // namespace korvel
