/*
 * Presents the followed sources to QML as a flat list, turning each row's source and status into
 * role values. setRows is the one way in: it replaces the rows by source id and reports a changed
 * count. An incomplete check overrides the normal status text, count and tone. Addresses pass
 * isWebAddress before they are offered as thumbnails.
 */
#include "features/following/presentation/followed_source_list_model.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

bool sameRow(const FollowedSourceListModel::Row& a, const FollowedSourceListModel::Row& b)
{
    return a.source == b.source && a.selected == b.selected && a.status.key == b.status.key
        && a.status.arguments == b.status.arguments && a.status.tone == b.status.tone
        && a.status.incomplete == b.status.incomplete && a.status.menu == b.status.menu;
}

QString platformName(const SubscribedChannel& source)
{
    return toString(FollowedSourceIdentity::platformOf(source.channelId));
}

} // namespace

bool isWebAddress(const QString& url)
{
    // Strict mode rejects a malformed address instead of repairing it. The scheme comes back in
    // lower case, so "HTTPS" passes, while a file path or an address without a host does not.
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    return parsed.isValid() && (parsed.scheme() == u"http" || parsed.scheme() == u"https") && !parsed.host().isEmpty();
}

FollowedSourceListModel::FollowedSourceListModel(QObject* parent)
    : KeyedRowModel(parent)
{
}

int FollowedSourceListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FollowedSourceListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, for which rowAt gives null and the view an empty value.
    const Row* row = rowAt(index.row());
    if (!row)
        return {};
    const SubscribedChannel& source = row->source;
    switch (role) {
    case SourceIdRole:
        return source.id;
    case NameRole:
        return source.channelName;
    case HandleRole:
        return source.channelHandle ? source.displayHandle() : QString();
    case PlatformRole:
        return platformName(source);
    case ThumbnailRole:
        // Anything but a web address becomes an empty string, so the view is never handed a local
        // path to load.
        return source.thumbnail && isWebAddress(*source.thumbnail) ? *source.thumbnail : QString();
    case WebpageUrlRole:
        return source.webpageUrl;
    case StatusKeyRole:
        // An incomplete check wins over the stored status here and in the count and tone roles: a
        // status with count 3 then shows the checkIncomplete text, count -1 and the error tone.
        return row->status.incomplete ? u"followingWorkspace.checkIncomplete"_s : row->status.key;
    case StatusArgumentsRole: {
        QVariantMap arguments;
        for (auto it = row->status.arguments.begin(); it != row->status.arguments.end(); ++it)
            arguments.insert(it.key(), it.value());
        return arguments;
    }
    case StatusCountRole:
        return row->status.incomplete ? -1 : row->status.count.value_or(-1);
    case ToneRole:
        return row->status.incomplete ? int(FollowedSourceTone::error) : int(row->status.tone);
    case IncompleteRole:
        return row->status.incomplete;
    case SelectedRole:
        return row->selected;
    case MenuRole: {
        QVariantList menu;
        // QML cannot read the C++ entries directly, so each becomes a map, with its action as a
        // plain number.
        for (const auto& entry : row->status.menu)
            menu.append(QVariantMap{{u"action"_s, int(entry.action)}, {u"key"_s, entry.key}, {u"busy"_s, entry.busy}});
        return menu;
    }
    default:
        return {};
    }
}

// QML delegates bind to these names, so renaming one breaks them at run time, not when compiling.
QHash<int, QByteArray> FollowedSourceListModel::roleNames() const
{
    return {{SourceIdRole, "sourceId"},
            {NameRole, "name"},
            {HandleRole, "handle"},
            {PlatformRole, "platform"},
            {ThumbnailRole, "thumbnail"},
            {WebpageUrlRole, "webpageUrl"},
            {StatusKeyRole, "statusKey"},
            {StatusArgumentsRole, "statusArguments"},
            {StatusCountRole, "statusCount"},
            {ToneRole, "tone"},
            {IncompleteRole, "incomplete"},
            {SelectedRole, "selected"},
            {MenuRole, "menu"}};
}

void FollowedSourceListModel::setRows(QList<Row> rows)
{
    // Taken before the replacement, which changes m_rows in place. Swapping three sources for
    // three others changes rows but emits no countChanged.
    const qsizetype before = m_rows.size();
    // The first function identifies a row by its source id, so it stays the same row when it
    // moves; the second answers whether its content changed, hence the negation.
    replaceKeyedRows(
        m_rows, std::move(rows), [](const Row& row) { return row.source.id; },
        [](const Row& a, const Row& b) { return !sameRow(a, b); });
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

// The pointer leads into m_rows and must not be kept across a setRows call.
const FollowedSourceListModel::Row* FollowedSourceListModel::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr;
}

// Searches from the top and gives null for an unknown id; the pointer is as short-lived as
// rowAt's.
const FollowedSourceListModel::Row* FollowedSourceListModel::rowOf(qint64 sourceId) const
{
    for (const auto& row : m_rows) {
        if (row.source.id == sourceId)
            return &row;
    }
    return nullptr;
}

} // namespace korvel
