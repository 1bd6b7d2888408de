/*
 * Turns the pending history into a filtered, selectable list and carries out the downloads and
 * removals started from it. Each change of the pending list is copied into m_entries, and m_rows
 * then holds the indexes the current tab shows, so a row number goes through m_rows before it
 * reaches m_entries. The selection is kept by URL, not by row, so it survives a rebuild. Downloads
 * and removals run as detached coroutines that check after each wait whether the model still
 * exists; removals also check that the same opening of the drawer is still on screen.
 */
#include "features/option_sheets/presentation/extraction_history_drawer_model.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/extraction/domain/history/pending_extraction_history_list.h"
#include "features/option_sheets/presentation/extraction_history_drawer_downloads.h"

namespace korvel {

namespace {

// A value outside the three cases leaves the switch and gives an empty string.
QString kindName(ClipboardEntryKind kind) {
    switch (kind) {
    case ClipboardEntryKind::video: return QStringLiteral("video");
    case ClipboardEntryKind::playlist: return QStringLiteral("playlist");
    case ClipboardEntryKind::channel: return QStringLiteral("channel");
    }
    return {};
}

// A link of spaces counts as blank too. Such entries are still listed, but they stay out of the
// selection, the downloads and the removals.
bool isBlank(const QString& url) {
    return url.trimmed().isEmpty();
}

} // namespace

ExtractionHistoryDrawerModel::ExtractionHistoryDrawerModel(
    std::shared_ptr<PendingExtractionHistoryList> pending, std::shared_ptr<ExtractionHistoryDrawerStore> store,
    std::shared_ptr<ExtractionHistoryDrawerDownloads> downloads, QObject* parent)
    : QAbstractListModel(parent)
    , m_pending(requiredPort(std::move(pending), "ExtractionHistoryDrawerModel", "PendingExtractionHistoryList"))
    , m_store(requiredPort(std::move(store), "ExtractionHistoryDrawerModel", "ExtractionHistoryDrawerStore"))
    , m_downloads(requiredPort(std::move(downloads), "ExtractionHistoryDrawerModel",
                               "ExtractionHistoryDrawerDownloads")) {
    connect(m_pending.get(), &StateNotifierBase::stateChanged, this, &ExtractionHistoryDrawerModel::readPending);
    // The signal reports later changes, so the entries already pending have to be read once here.
    readPending();
}

// The kind is worked out here once per change and kept beside the entry, so filtering and counting
// need not look at the URL again. The selection is left alone: a selected URL that has gone from
// the history stops counting because selectedRows walks the rows.
void ExtractionHistoryDrawerModel::readPending() {
    QList<Entry> classified;
    classified.reserve(m_pending->state().entries.size());
    for (const CacheEntry& entry : m_pending->state().entries)
        classified.append({entry.videoInfo, entryKindForUrl(entry.videoInfo.url)});
    m_entries = std::move(classified);
    rebuildRows();
}

// With kinds video, playlist, video and a tab that matches videos, m_rows becomes 0, 2. The whole
// model is reset, and the signals follow endResetModel so that their receivers read the new rows.
// The selection is announced too, because its count covers the shown rows and can change with
// them.
void ExtractionHistoryDrawerModel::rebuildRows() {
    beginResetModel();
    m_rows.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (tabMatches(m_tab, m_entries[i].kind))
            m_rows << i;
    }
    endResetModel();
    Q_EMIT countChanged();
    Q_EMIT selectionChanged();
}

int ExtractionHistoryDrawerModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so an actual row has no children.
    return parent.isValid() ? 0 : count();
}

QVariant ExtractionHistoryDrawerModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= count())
        return {};
    const Entry& entry = m_entries[m_rows[index.row()]];
    switch (role) {
    case UrlRole: return entry.info.url;
    // A blank title falls back to the link, so the row still has something to show.
    case TitleRole: return entry.info.title.trimmed().isEmpty() ? entry.info.url : entry.info.title;
    case ThumbnailRole: return entry.info.thumbnail.value_or(QString());
    case KindRole: return kindName(entry.kind);
    case SelectedRole: return m_selected.contains(entry.info.url);
    default: return {};
    }
}

QHash<int, QByteArray> ExtractionHistoryDrawerModel::roleNames() const {
    return {{UrlRole, "url"}, {TitleRole, "title"}, {ThumbnailRole, "thumbnail"}, {KindRole, "kind"},
            {SelectedRole, "selected"}};
}

// Counts over m_entries rather than m_rows, so the numbers stay the same whichever tab is chosen.
QList<int> ExtractionHistoryDrawerModel::tabCounts() const {
    QList<ClipboardEntryKind> kinds;
    kinds.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        kinds << entry.kind;
    const std::array<int, 4> counts = clipboardTabCounts(kinds);
    return {counts.begin(), counts.end()};
}

// Rows come out in ascending order, which gives downloadSelected its list order. A selected URL
// without a row in this tab is passed over.
QList<int> ExtractionHistoryDrawerModel::selectedRows() const {
    QList<int> rows;
    for (int row = 0; row < count(); ++row) {
        if (m_selected.contains(m_entries[m_rows[row]].info.url))
            rows << row;
    }
    return rows;
}

Qt::CheckState ExtractionHistoryDrawerModel::selectAllState() const {
    const int selected = selectedCount();
    // Zero is tested first, so an empty list is Unchecked although 0 also equals its count. With
    // three rows, two selected give PartiallyChecked and three give Checked.
    return selected == 0 ? Qt::Unchecked : selected == count() ? Qt::Checked : Qt::PartiallyChecked;
}

// Rows must lie between 0 and count() - 1, as nothing checks them here. The entries are copied, so
// a later rebuild of the rows does not affect a download under way.
QList<VideoInfo> ExtractionHistoryDrawerModel::infosOf(const QList<int>& rows) const {
    QList<VideoInfo> infos;
    for (const int row : rows)
        infos << m_entries[m_rows[row]].info;
    return infos;
}

void ExtractionHistoryDrawerModel::opened() {
    // A new number makes removals begun in an earlier opening recognisable as late.
    ++m_opening;
    m_open = true;
    m_selected.clear();
    m_tab = ClipboardHistoryTab::all;
    Q_EMIT tabChanged();
    rebuildRows();
}

void ExtractionHistoryDrawerModel::closed() {
    ++m_opening;
    m_open = false;
}

void ExtractionHistoryDrawerModel::setTab(int tab) {
    if (tab < All || tab > Channel)
        return;
    // The number is cast straight across, so Tab and ClipboardHistoryTab have to keep the same
    // order.
    m_tab = ClipboardHistoryTab(tab);
    m_selected.clear();
    Q_EMIT tabChanged();
    rebuildRows();
}

void ExtractionHistoryDrawerModel::setSelected(int row, bool selected) {
    if (row < 0 || row >= count())
        return;
    const QString& url = m_entries[m_rows[row]].info.url;
    if (isBlank(url))
        return;
    if (selected)
        m_selected.insert(url);
    else
        m_selected.remove(url);
    Q_EMIT dataChanged(index(row), index(row), {SelectedRole});
    Q_EMIT selectionChanged();
}

void ExtractionHistoryDrawerModel::toggleAllRows() {
    // Decided before the loop, because each insertion or removal changes the state it is read
    // from. With one of three rows selected, all become selected; from Checked, all are
    // unselected.
    const bool select = selectAllState() != Qt::Checked;
    for (const int entry : std::as_const(m_rows)) {
        const QString& url = m_entries[entry].info.url;
        if (isBlank(url))
            continue;
        if (select)
            m_selected.insert(url);
        else
            m_selected.remove(url);
    }
    // An empty list has no last row: count() - 1 would be -1, which gives no valid index.
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

void ExtractionHistoryDrawerModel::clearSelection() {
    m_selected.clear();
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

// Drops the URLs from the selection and leaves the entries themselves alone; those go when the
// pending history changes and readPending runs. The URLs may belong to other tabs, so the whole
// range of rows is announced.
void ExtractionHistoryDrawerModel::forget(const QStringList& urls) {
    for (const QString& url : urls)
        m_selected.remove(url);
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

// Hands the entry over at once, without unselecting it or marking it to be kept.
void ExtractionHistoryDrawerModel::openWithOptions(int row) {
    if (row >= 0 && row < count())
        m_downloads->openWithOptions(m_entries[m_rows[row]].info);
}

void ExtractionHistoryDrawerModel::download(int row) {
    if (row >= 0 && row < count())
        detach(downloadEntries(infosOf({row})), this);
}

void ExtractionHistoryDrawerModel::downloadSelected() {
    detach(downloadEntries(infosOf(selectedRows())), this);
}

// Covers the rows of the current tab, not the whole pending history.
void ExtractionHistoryDrawerModel::downloadAll() {
    QList<int> rows;
    for (int row = 0; row < count(); ++row)
        rows << row;
    detach(downloadEntries(infosOf(rows)), this);
}

// Drops blank links, unselects the rest, marks them one after another if they are to be kept, then
// hands them to the host in one call. Closing the drawer meanwhile does not stop it, since m_open
// is not consulted; destroying the model does.
QCoro::Task<> ExtractionHistoryDrawerModel::downloadEntries(QList<VideoInfo> entries) {
    const Lifetime life(this);
    entries.removeIf([](const VideoInfo& info) { return isBlank(info.url); });
    if (entries.isEmpty())
        co_return;
    QStringList urls;
    for (const VideoInfo& info : std::as_const(entries))
        urls << info.url;
    forget(urls);
    // Marked before the hand-over, so the entries are still listed when their downloads appear.
    if (m_store->keepAfterDownload()) {
        // The coroutine's own reference keeps the store alive while it waits, even if the model is
        // destroyed.
        const auto store = m_store;
        for (const QString& url : std::as_const(urls)) {
            co_await store->keepItemAfterDownload(url);
            // Has to come before anything of the model is used again, m_downloads included.
            if (!life)
                co_return;
        }
    }
    m_downloads->download(entries);
}

void ExtractionHistoryDrawerModel::deleteSelected() {
    QStringList urls;
    for (const VideoInfo& info : infosOf(selectedRows())) {
        if (!isBlank(info.url))
            urls << info.url;
    }
    if (!urls.isEmpty())
        detach(removeEntries(urls, true), this);
}

void ExtractionHistoryDrawerModel::deleteRow(const QString& url) {
    if (!isBlank(url))
        detach(removeEntries({url}, false), this);
}

// Removes the entries through the store, then unselects them or reports the failure. Both opened
// and closed raise m_opening: a removal begun at 1 and answered after a close and a new opening
// finds 3, and is dropped although m_open is true again.
QCoro::Task<> ExtractionHistoryDrawerModel::removeEntries(QStringList urls, bool selected) {
    const Lifetime life(this);
    const quint64 opening = m_opening;
    const auto store = m_store;
    const bool removed = co_await store->removeItems(urls);
    // The lifetime is tested first because m_open and m_opening belong to the model.
    if (!life || !m_open || opening != m_opening)
        co_return;
    if (removed) {
        forget(urls);
        co_return;
    }
    Q_EMIT saveFailed();
    // A single swiped row passes exactly one URL, so the first is the one to bring back.
    if (!selected)
        Q_EMIT deleteFailed(urls.first());
}

QStringList ExtractionHistoryDrawerModel::clearableUrls() const {
    QStringList urls;
    for (const Entry& entry : m_entries) {
        if (!isBlank(entry.info.url))
            urls << entry.info.url;
    }
    return urls;
}

// Works on the list it is given, so entries that arrive after clearableUrls was read are not
// removed.
void ExtractionHistoryDrawerModel::clear(const QStringList& urls) {
    detach(clearEntries(urls), this);
}

QCoro::Task<> ExtractionHistoryDrawerModel::clearEntries(QStringList urls) {
    const Lifetime life(this);
    const quint64 opening = m_opening;
    const auto store = m_store;
    // With nothing to remove the store is not asked, and the clear still finishes as a success.
    const bool removed = urls.isEmpty() || co_await store->removeItems(urls);
    if (!life || !m_open || opening != m_opening)
        co_return;
    if (removed)
        forget(urls);
    Q_EMIT clearFinished(removed);
}

} // namespace korvel
