/*
 * Builds and runs the SQL behind the library's media lists and its counts. A list and its total
 * share one predicate builder, so both apply the same search, visibility, collection and filter
 * conditions; they differ in their joins. The predicate appends its values to an argument list
 * while it writes numbered marks, so that list must be filled before the statement runs. Rows come
 * back with prefixed column names, are split into item, asset and download, and become domain
 * items.
 */
#include "features/library/data/library_media_queries.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/utils/text_folding.h"
#include "features/download_runtime/data/download_store/download_mapper.h"

namespace korvel {

namespace {

// The inner join leaves out a media item that has no asset. The two outer joins keep files that
// came without a download or are in no collection; their `d` or `a` columns are then null, which
// the predicate and the row mapping both rely on.
const QString kMediaJoins = QStringLiteral(
    " FROM media_items mi INNER JOIN physical_assets pa ON pa.media_item_id = mi.id"
    " LEFT OUTER JOIN downloads d ON d.media_item_id = mi.id"
    " LEFT OUTER JOIN library_collection_assignments a ON a.media_item_id = mi.id");

// Extensions are spliced into the SQL text, not bound, so they must be plain literals without
// quotes or LIKE wildcards. The name is lowered first, so "Clip.MP4" matches ".mp4" while
// "clip.mp4.part" does not.
QString extensionGroup(const QStringList& extensions)
{
    QStringList parts;
    for (const QString& extension : extensions)
        parts << QStringLiteral("lower(pa.filename) LIKE '%") + extension + QLatin1Char('\'');
    // The parentheses keep the OR chain together once the caller joins it to other conditions with
    // AND.
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString filterCondition(LibraryMediaFilter filter)
{
    switch (filter) {
    case LibraryMediaFilter::all:
        return {};
    case LibraryMediaFilter::video:
        return extensionGroup({QStringLiteral(".avi"), QStringLiteral(".mkv"), QStringLiteral(".mov"),
                               QStringLiteral(".mp4"), QStringLiteral(".webm")});
    case LibraryMediaFilter::audio:
        return extensionGroup({QStringLiteral(".aac"), QStringLiteral(".flac"), QStringLiteral(".m4a"),
                               QStringLiteral(".mp3"), QStringLiteral(".ogg"), QStringLiteral(".opus"),
                               QStringLiteral(".wav"), QStringLiteral(".wma")});
    case LibraryMediaFilter::image:
        return extensionGroup({QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".jpeg"),
                               QStringLiteral(".jpg"), QStringLiteral(".png"), QStringLiteral(".webp")});
    case LibraryMediaFilter::available:
        return QStringLiteral("pa.availability = 'available'");
    case LibraryMediaFilter::missing:
        return QStringLiteral("pa.availability = 'missing'");
    }
    return {};
}

// The WHERE clause of a media list, its values bound in order.
QString mediaPredicate(DatabaseSession& s, const LibraryMediaQuery& query, SqlArgs& args)
{
    // The mark is numbered after the value is appended, so the first value gets ?1. Numbered marks
    // also let one value be used twice, as the search text is below.
    const auto bind = [&args](SqlValue value) {
        args.push_back(std::move(value));
        return QStringLiteral("?%1").arg(args.size());
    };
    QStringList parts;
    const QString search = query.search.trimmed();
    if (!search.isEmpty()) {
        // The folded names are stored: a search compares them as they are.
        // It comes first: it drops most rows before the download's other
        // columns are read.
        const QString folded = bind(foldForSearch(search));
        // instr treats % and _ in the search as ordinary characters. For a file without a download
        // the title test is null, and null OR true is still true, so a match on the file name is
        // enough.
        parts << QStringLiteral("(instr(d.title_folded, %1) > 0 OR instr(pa.filename_folded, %1) > 0)").arg(folded);
    }
    // This condition is added for every query, so the WHERE clause is never empty. A file without
    // a download passes its second half; one with a download must be completed and not vaulted.
    parts << QStringLiteral("NOT (pa.availability = 'detached') AND (d.id IS NULL OR (d.is_vaulted = 0 AND"
                            " d.status = 'completed'))");
    // Only one collection condition applies: a set of ids wins over a single id, which wins over
    // unsorted.
    if (query.collectionIds) {
        if (query.collectionIds->isEmpty()) {
            // An empty set of collections matches nothing; leaving the condition out would list
            // the whole library instead.
            parts << QStringLiteral("0");
        } else {
            QStringList marks;
            for (const QString& id : *query.collectionIds)
                marks << bind(id);
            // After a search has taken ?1, three ids give "a.collection_id IN (?2,?3,?4)".
            parts << QStringLiteral("a.collection_id IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        }
    } else if (query.collectionId) {
        parts << QStringLiteral("a.collection_id = ") + bind(*query.collectionId);
    } else if (query.unsorted) {
        parts << QStringLiteral("a.media_item_id IS NULL");
    }
    // The cutoff is inclusive: with a clock at 10,000,000 seconds, an item updated at 7,408,000 is
    // still recent and one at 7,407,999 is not.
    if (query.recent)
        parts << QStringLiteral("mi.updated_at >= ") + bind(s.now().toSecsSinceEpoch() - LibraryMediaSql::kRecentSeconds);
    const QString filter = filterCondition(query.filter);
    if (!filter.isEmpty())
        parts << filter;
    return QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// `id` names the media item's id in the query at hand.
QString orderBy(LibrarySort sort, const QString& id = QStringLiteral("mi.id"))
{
    // The id breaks ties in the same direction as the main key. Without it, items of equal size or
    // name could change places between two pages, so that one shows twice and another not at all.
    switch (sort) {
    case LibrarySort::modifiedNewest:
        return QStringLiteral(" ORDER BY mi.updated_at DESC, %1 DESC").arg(id);
    case LibrarySort::nameAscending:
        // A file without a download has no title and is sorted by its folded file name among the
        // titles.
        return QStringLiteral(" ORDER BY coalesce(d.title_folded, pa.filename_folded) ASC, %1 ASC").arg(id);
    case LibrarySort::sizeLargest:
        return QStringLiteral(" ORDER BY pa.size_bytes DESC, %1 DESC").arg(id);
    }
    return {};
}

// A count, or a pick of ids, joins only the tables its conditions read:
// every asset has its media item, and an item has at most one assignment,
// so neither changes it.
QString countJoins(const LibraryMediaQuery& query)
{
    // These conditions must mirror the ones in mediaPredicate: a condition that names `mi` or `a`
    // without its join here makes the statement fail. Downloads are joined for every query because
    // the visibility test reads them.
    QString joins = QStringLiteral(" FROM physical_assets pa LEFT OUTER JOIN downloads d ON d.media_item_id = pa.media_item_id");
    if (query.recent)
        joins += QStringLiteral(" INNER JOIN media_items mi ON mi.id = pa.media_item_id");
    if (query.collectionIds || query.collectionId || query.unsorted)
        joins += QStringLiteral(" LEFT OUTER JOIN library_collection_assignments a ON a.media_item_id = pa.media_item_id");
    return joins;
}

} // namespace

QSet<QString> LibraryMediaSql::mediaTables()
{
    return {QStringLiteral("media_items"), QStringLiteral("physical_assets"), QStringLiteral("downloads"),
            QStringLiteral("library_collection_assignments")};
}

QList<LibraryMediaItem> LibraryMediaSql::media(DatabaseSession& s, const LibraryMediaQuery& query)
{
    const TableDef& items = AppSchema::table(QStringLiteral("media_items"));
    const TableDef& assets = AppSchema::table(QStringLiteral("physical_assets"));
    const TableDef& downloads = AppSchema::table(QStringLiteral("downloads"));
    SqlArgs args;
    const QString columns = QStringLiteral("SELECT %1, %2, %3")
                                .arg(prefixedColumns(items, QStringLiteral("mi")), prefixedColumns(assets, QStringLiteral("pa")),
                                     prefixedColumns(downloads, QStringLiteral("d")));
    // The predicate goes into the SQL exactly once in either form below, so the same arguments fit
    // both.
    const QString predicate = mediaPredicate(s, query, args);
    // Without a limit the offset is ignored; a negative offset counts as 0.
    const QString page = query.limit
        ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(*query.limit).arg(std::max(0, query.offset))
        : QString();
    QString sql;
    if (query.sort == LibrarySort::nameAscending && query.limit) {
        // A name order sorts every visible item: the page's ids are chosen
        // from the indexes alone, through only the tables the conditions
        // read, and only their rows are read whole.
        const QString id = QStringLiteral("pa.media_item_id");
        // With limit 50 and offset 100 the subquery picks the ids at places 101 to 150. IN does
        // not keep their order, so the outer query sorts again. The name order suits the subquery
        // because it reads only `pa` and `d`, which countJoins includes every time.
        sql = columns + kMediaJoins + QStringLiteral(" WHERE mi.id IN (SELECT ") + id + countJoins(query) + predicate +
              orderBy(query.sort, id) + page + QLatin1Char(')') + orderBy(query.sort);
    } else {
        sql = columns + kMediaJoins + predicate + orderBy(query.sort) + page;
    }
    QList<LibraryMediaItem> out;
    s.connection().selectEach(sql, args, [&](SqlRow&& row) {
        const TableRow item = TableRow::map(items, row, QStringLiteral("mi"));
        const TableRow asset = TableRow::map(assets, row, QStringLiteral("pa"));
        LibraryMediaItem media{item.text(QStringLiteral("id")),
                               asset.text(QStringLiteral("filename")),
                               asset.text(QStringLiteral("path")),
                               asset.integer(QStringLiteral("size_bytes")),
                               asset.text(QStringLiteral("availability")),
                               item.dateTime(QStringLiteral("created_at")),
                               item.dateTime(QStringLiteral("updated_at")),
                               std::nullopt};
        // A null `d.id` means the outer join found no download, so the item keeps an empty one.
        if (!row[QStringLiteral("d.id")].isNull())
            media.download = DownloadMapper::toDomain(TableRow::map(downloads, row, QStringLiteral("d")));
        out.append(std::move(media));
    });
    return out;
}

qint64 LibraryMediaSql::mediaCount(DatabaseSession& s, const LibraryMediaQuery& query)
{
    // Sort, limit and offset play no part here, so the result is the total over all pages.
    SqlArgs args;
    const QString sql = QStringLiteral("SELECT COUNT(*)") + countJoins(query) + mediaPredicate(s, query, args);
    return s.connection().scalar(sql, args).optInt().value_or(0);
}

QHash<QString, qint64> LibraryMediaSql::collectionDirectCounts(DatabaseSession& s)
{
    // A collection with no assignments has no entry at all, so a caller must read a missing key as
    // zero.
    QHash<QString, qint64> out;
    for (const SqlRow& row : s.connection().select(QStringLiteral(
             "SELECT collection_id, COUNT(media_item_id) FROM library_collection_assignments GROUP BY collection_id"))) {
        if (row.at(0).isNull())
            continue;
        out.insert(row.at(0).toText(), row.at(1).optInt().value_or(0));
    }
    return out;
}

} // namespace korvel
