/*
 * Filters the rows of a downloads list by a search text. setText turns the raw text into a query,
 * filterAcceptsRow tests source rows against that query, and countChanged is raised when the
 * visible rows may have changed, so a bound count stays current.
 */
#include "features/home/presentation/downloads_history_search_model.h"

#include "core/l10n/app_localizations.h"
#include "features/downloads/presentation/download_list_model.h"
#include "features/home/domain/history_screen_search.h"

namespace korvel {

DownloadsHistorySearchModel::DownloadsHistorySearchModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    // A row whose status changes may start or stop matching its label.
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &DownloadsHistorySearchModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &DownloadsHistorySearchModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &DownloadsHistorySearchModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &DownloadsHistorySearchModel::countChanged);
}

void DownloadsHistorySearchModel::setSource(QAbstractItemModel* model) {
    if (model == sourceModel())
        return;
    // Set before setSourceModel, because the reset raised there can already make a view ask
    // filterAcceptsRow, which reads m_rows.
    m_rows = qobject_cast<DownloadListModel*>(model);
    setSourceModel(model);
    Q_EMIT sourceChanged();
    Q_EMIT countChanged();
}

void DownloadsHistorySearchModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    const QString query = historyScreenQuery(text);
    // Two texts that reduce to the same query raise textChanged but leave the rows and the count
    // alone.
    const bool narrowed = query != m_query;
    m_query = query;
    if (narrowed)
        invalidateRowsFilter();
    Q_EMIT textChanged();
    if (narrowed)
        Q_EMIT countChanged();
}

bool DownloadsHistorySearchModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_query.isEmpty() || !m_rows || sourceRow >= m_rows->count())
        return true;
    const DownloadEntity& row = m_rows->rows().at(sourceRow);
    // The label is built in the current language on each test, so the search can match the status
    // as the user reads it.
    const QString label = DownloadStatusX::displayLabel(
        row.status, [](const QString& key) { return AppLocalizations::tr(key); });
    return matchesHistoryScreenSearch(row, m_query, label);
}

} // namespace korvel
