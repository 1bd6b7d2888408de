/*
 * Streams rows of the downloads table to a callback, with long texts shortened inside the query. A
 * column name is mapped to a bound, the bound becomes a select expression, and the expressions are
 * joined in schema order into one statement that runs with the caller's conditions.
 */
#include "features/download_runtime/data/download_store/listed_download_rows.h"

#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/download_model/domain/entities/listed_download.h"

#include <QHash>
#include <QStringList>

namespace korvel::ListedDownloadRows {

namespace {

using namespace ListedDownload;

// How a column is shortened: `shown` always cuts the text, `link` cuts it only past the link
// limit, `picture` and `plan` give NULL past their limits, and `chapters` gives a marker instead.
enum class Bound { whole, shown, link, picture, chapters, plan };

Bound boundOf(const QString& column) {
    static const QHash<QString, Bound> bounds{
        {QStringLiteral("title"), Bound::shown},
        {QStringLiteral("description"), Bound::shown},
        {QStringLiteral("uploader"), Bound::shown},
        {QStringLiteral("playlist_title"), Bound::shown},
        {QStringLiteral("error_message"), Bound::shown},
        {QStringLiteral("user_note"), Bound::shown},
        {QStringLiteral("quality_label"), Bound::shown},
        {QStringLiteral("upload_date"), Bound::shown},
        {QStringLiteral("url"), Bound::link},
        {QStringLiteral("source_url"), Bound::link},
        {QStringLiteral("source_collection_url"), Bound::link},
        {QStringLiteral("thumbnail"), Bound::picture},
        {QStringLiteral("local_thumbnail_path"), Bound::picture},
        {QStringLiteral("chapters_json"), Bound::chapters},
        {QStringLiteral("execution_plan_json"), Bound::plan},
        {QStringLiteral("recurrence_rule_json"), Bound::plan},
    };
    // A column not listed is read whole, so a new column with long text needs an entry above to be
    // shortened.
    return bounds.value(column, Bound::whole);
}

// `replacement` in place of a value longer than `limit`.
QString whenLonger(const QString& name, int limit, const QString& replacement) {
    // A NULL value stays NULL, because the comparison on its length is not true and ELSE is taken.
    // The alias gives the expression the column's own name back.
    return QStringLiteral("CASE WHEN length(%1) > %2 THEN %3 ELSE %1 END AS %1").arg(name).arg(limit).arg(replacement);
}

QString bounded(const QString& column) {
    const QString name = QLatin1Char('"') + column + QLatin1Char('"');
    const QString cut = QStringLiteral("substr(%1, 1, %2)").arg(name).arg(kShownTextLimit);
    switch (boundOf(column)) {
    case Bound::whole: return name;
    case Bound::shown: return cut + QStringLiteral(" AS ") + name;
    case Bound::link: return whenLonger(name, kLinkLimit, cut);
    case Bound::picture: return whenLonger(name, kLinkLimit, QStringLiteral("NULL"));
    case Bound::chapters: return whenLonger(name, kChaptersLimit, QLatin1Char('\'') + kChaptersElided + QLatin1Char('\''));
    case Bound::plan: return whenLonger(name, kPlanLimit, QStringLiteral("NULL"));
    }
    return name;
}

// The select list of the table, in its column order.
QString selectList(const TableDef& table) {
    QStringList columns;
    for (const ColumnDef& column : table.columns)
        columns << bounded(column.name);
    return columns.join(QStringLiteral(", "));
}

} // namespace

// `whereAndOrder` is appended as it stands and nothing is bound, so it must be complete SQL
// without placeholders. In ORDER BY a bare column name means the aliased result, so sorting by
// title sorts by the shortened title.
void each(DatabaseSession& session, const QString& whereAndOrder, const std::function<void(TableRow&&)>& each) {
    const TableDef& table = AppSchema::table(QStringLiteral("downloads"));
    static const QString select = QStringLiteral("SELECT %1 FROM \"%2\" ").arg(selectList(table), table.name);
    // Inside this function `each` is the callback parameter, not the function itself.
    session.connection().selectEach(select + whereAndOrder, {},
                                    [&](SqlRow&& row) { each(TableRow::map(table, row)); });
}

} // namespace korvel::ListedDownloadRows
