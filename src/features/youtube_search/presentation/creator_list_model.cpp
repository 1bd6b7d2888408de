/*
 * Turns creator search results into rows of ready-to-show text and serves them to a QML view. The
 * rowOf overloads do the conversion, setRows swaps in the whole list, and data hands out single
 * fields by role. The Role values, the switch in data and the names in roleNames have to stay in
 * step.
 */
#include "features/youtube_search/presentation/creator_list_model.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QString compactCount(qint64 count) {
    const auto scaled = [count](double unit, QChar suffix) {
        return QString::number(double(count) / unit, 'f', 1) + suffix;
    };
    // The largest unit is tested first, since a count in the billions would satisfy the smaller
    // limits too. 12345 gives 12.345 and so "12.3K"; below 1000 the number is shown whole.
    if (count >= 1'000'000'000)
        return scaled(1e9, u'B');
    if (count >= 1'000'000)
        return scaled(1e6, u'M');
    if (count >= 1'000)
        return scaled(1e3, u'K');
    return QString::number(count);
}

CreatorListModel::Row CreatorListModel::rowOf(const TikTokAuthorSearchResult& author) {
    Row row;
    // The service prefix keeps the keys of a TikTok and an Instagram creator with the same handle
    // apart.
    row.key = u"tiktok-author-"_s + author.uniqueId;
    row.name = author.nickname;
    row.secondary = u"@"_s + author.uniqueId;
    row.avatarUrl = author.avatarUrl.value_or(QString());
    row.verified = author.isVerified;
    // An unknown count becomes empty text, which differs from a known count of zero, shown as "0".
    row.followers = author.followerCount ? compactCount(*author.followerCount) : QString();
    row.videos = author.videoCount ? compactCount(*author.videoCount) : QString();
    row.isPrivate = author.isPrivate;
    row.label = author.nickname + u", @"_s + author.uniqueId;
    row.profileUrl = author.profileUrl;
    return row;
}

CreatorListModel::Row CreatorListModel::rowOf(const InstagramAuthorSearchResult& author) {
    Row row;
    // Lowercased so that spellings differing only in case share a key; the visible texts keep the
    // case. Avatar, counts and flags stay at their defaults for these profiles.
    row.key = u"instagram-author-"_s + author.username.toLower();
    row.name = author.displayName;
    row.secondary = u"instagram.com/"_s + author.username;
    row.label = author.displayName + u", Instagram profile"_s;
    row.profileUrl = author.profileUrl;
    return row;
}

void CreatorListModel::setRows(QList<Row> rows) {
    // A reset makes attached views discard and rebuild their items, so equal rows are left alone.
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CreatorListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CreatorListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Key: return row.key;
    case Name: return row.name;
    case Secondary: return row.secondary;
    case AvatarUrl: return row.avatarUrl;
    case Verified: return row.verified;
    case Followers: return row.followers;
    case Videos: return row.videos;
    case Private: return row.isPrivate;
    case Label: return row.label;
    default: return {};
    }
}

QHash<int, QByteArray> CreatorListModel::roleNames() const {
    // QML delegates refer to these names, so renaming one breaks its bindings. profileUrl has no
    // role and is reached through rows().
    return {{Key, "key"},           {Name, "name"},         {Secondary, "secondary"},
            {AvatarUrl, "avatarUrl"}, {Verified, "verified"}, {Followers, "followers"},
            {Videos, "videos"},     {Private, "isPrivate"}, {Label, "label"}};
}

} // namespace korvel
