#include "features/crash_signals/domain/download_status_rows.h"

#include "core/utils/async/detach.h"
#include "core/utils/files/worker.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopeGuard>

namespace korvel {

DownloadStatusRow DownloadStatusRow::of(const DownloadEntity& download)
{
    const bool settled = download.status == DownloadStatus::failed || download.status == DownloadStatus::completed;
    return {download.id, download.status, download.createdAt,
            settled ? std::optional<Instant>(download.updatedAt) : std::nullopt};
}

DownloadStatusWatch::DownloadStatusWatch(std::shared_ptr<const ListedDownloadsSource> source, QObject* parent)
    : QObject(parent)
    , m_source(requiredPort(std::move(source), "DownloadStatusWatch", "list of downloads"))
{
    follow(m_source->listed());
}

bool DownloadStatusWatch::follow(const ListedDownloads& listed)
{
    const DownloadRecords read = std::exchange(m_read, listed.downloads);
    const bool nextRevision = listed.revision && m_revision && *listed.revision == *m_revision + 1;
    m_revision = listed.revision;
    // A list that names most of its downloads, the first one above all, is
    // read whole: looking each of them up costs more than reading them.
    if (nextRevision && listed.changedIds.size() * 2 < listed.downloads.size()) {
        if (const std::optional<bool> changed = followChanges(listed, read))
            return *changed;
    }
    return followInPlace(listed.downloads, read);
}

QList<DownloadStatusRow> DownloadStatusWatch::rowsOf(const DownloadRecords& downloads)
{
    // Made at its size and filled in place: a long history's rows are
    // written once each.
    QList<DownloadStatusRow> rows(downloads.size());
    DownloadStatusRow* row = rows.data();
    for (const DownloadEntity& download : downloads)
        *row++ = DownloadStatusRow::of(download);
    return rows;
}

bool DownloadStatusWatch::followInPlace(const DownloadRecords& downloads, const DownloadRecords& read)
{
    if (downloads.size() != m_rows.size()) {
        m_rows = rowsOf(downloads);
        return true;
    }
    // The rows are those of the list read last time: only a record that is
    // not the one it had can have moved.
    bool changed = false;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        if (downloads.record(i) == read.record(i))
            continue;
        DownloadStatusRow row = DownloadStatusRow::of(downloads[i]);
        if (row == m_rows.at(i))
            continue;
        m_rows[i] = std::move(row);
        changed = true;
    }
    return changed;
}

std::optional<bool> DownloadStatusWatch::followChanges(const ListedDownloads& listed, const DownloadRecords& read)
{
    const DownloadRecords& downloads = listed.downloads;
    QList<DownloadStatusRow> rows;
    rows.reserve(downloads.size());
    bool changed = false;
    // Where the walk stands in the list read last time.
    qsizetype at = 0;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        const DownloadRecord& record = downloads.record(i);
        if (at < read.size() && record == read.record(at)) {
            rows.append(m_rows.at(at++));
            continue;
        }
        const DownloadEntity& download = *record;
        if (!listed.changedIds.contains(download.id)) {
            // A record kept from the last list further on: those before it
            // there left, unless the kept records changed their order.
            while (at < read.size() && read.record(at) != record)
                ++at;
            if (at == read.size())
                return std::nullopt;
            changed = true;
            rows.append(m_rows.at(at++));
            continue;
        }
        DownloadStatusRow row = DownloadStatusRow::of(download);
        if (at < read.size() && m_rows.at(at).id == download.id)
            changed = changed || !(row == m_rows.at(at++));
        else
            changed = true;
        rows.append(std::move(row));
    }
    changed = changed || at < read.size();
    m_rows = std::move(rows);
    return changed;
}

namespace {
const QEvent::Type statusWatchRefreshEvent = QEvent::Type(QEvent::registerEventType());
} // namespace

void DownloadStatusWatch::refreshSoon()
{
    if (std::exchange(m_refreshPosted, true))
        return;
    QCoreApplication::postEvent(this, new QEvent(statusWatchRefreshEvent), Qt::LowEventPriority);
}

bool DownloadStatusWatch::event(QEvent* event)
{
    if (event->type() != statusWatchRefreshEvent)
        return QObject::event(event);
    m_refreshPosted = false;
    refresh();
    return true;
}

void DownloadStatusWatch::refresh()
{
    if (m_readingAside) {
        m_refreshAgain = true;
        return;
    }
    const ListedDownloads listed = m_source->listed();
    if (listed.downloads.isSharedWith(m_read))
        return;
    if (m_rows.isEmpty() && listed.downloads.size() >= readAsideFrom) {
        detach(readAside(listed), this);
        return;
    }
    if (follow(listed))
        Q_EMIT changed();
}

QCoro::Task<> DownloadStatusWatch::readAside(ListedDownloads listed)
{
    const QPointer<DownloadStatusWatch> self(this);
    m_readingAside = true;
    // A read that failed leaves the next refresh to read on the spot.
    const auto over = qScopeGuard([self] {
        if (self)
            self->m_readingAside = false;
    });
    auto reading = runOnWorker([downloads = listed.downloads] { return rowsOf(downloads); });
    QList<DownloadStatusRow> rows = co_await std::move(reading);
    if (!self)
        co_return;
    m_readingAside = false;
    m_read = std::move(listed.downloads);
    m_revision = listed.revision;
    m_rows = std::move(rows);
    Q_EMIT changed();
    if (self && std::exchange(m_refreshAgain, false))
        refresh();
}

} // namespace korvel
