/*
 * Turns the download list into incident rows: failed rows are stored ready-made, finished ones
 * worked out on request from a kind kept per record. A change from the watch reaches `rebuild`,
 * which ignores a list it already holds, sends a long first list to a worker and otherwise lets
 * `follow` compare with the list last read. `m_read`, `m_kinds` and `m_failed` describe the same
 * list and must be replaced together: `m_kinds` has one entry per record, and `m_failed` holds the
 * rows of its failed entries in that order. `changed` is emitted when rows differ, not whenever
 * the list does.
 */
#include "features/incidents/data/incident_rows.h"

#include "core/utils/async/detach.h"
#include "core/utils/files/worker.h"
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QPointer>
#include <QScopeGuard>
#include <algorithm>

namespace korvel {

FailedRow failedRowOf(const DownloadEntity& download)
{
    // A code found in the stored message wins; other text goes to the classifier. A download
    // without a message is classified as "unknown", so its row still gets a code.
    const std::optional<DownloadErrorCode> stored = DownloadErrorCodeX::fromStoredMessage(download.errorMessage);
    const DownloadErrorCode code =
        stored ? *stored : DownloadErrorClassifier::classifyMessage(download.errorMessage.value_or(QStringLiteral("unknown")));
    return {QString::number(download.id), download.platform, toString(code), download.updatedAt};
}

IncidentRows::IncidentRows(std::shared_ptr<DownloadStatusWatch> watch, QObject* parent)
    : FailureRows(parent)
    , m_watch(std::move(watch))
{
    connect(m_watch.get(), &DownloadStatusWatch::changed, this, &IncidentRows::rebuild);
    rebuild();
}

QList<FailedRow> IncidentRows::failedOf(const QString& site, const QString& code) const
{
    QList<FailedRow> rows;
    for (const FailedRow& row : m_failed) {
        if (row.site == site && row.code == code)
            rows.append(row);
    }
    return rows;
}

QList<FinishedRow> IncidentRows::finished() const
{
    QList<FinishedRow> rows;
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        if (m_kinds.at(i) == Kind::finished)
            rows.append(finishedRowOf(m_read[i]));
    }
    return rows;
}

FinishedRow IncidentRows::finishedRowOf(const DownloadEntity& download)
{
    return {download.platform, download.updatedAt};
}

bool IncidentRows::sameFinished(const DownloadRecords& a, const QList<Kind>& aKinds, const DownloadRecords& b,
                                const QList<Kind>& bKinds)
{
    // Two cursors skip what is not finished and compare the finished records pair by pair. Kinds
    // {finished, failed, finished} against {finished, finished} compare 0 with 0 and 2 with 1,
    // then both run out together and the lists match if those pairs did. One running out first
    // means a different number of rows.
    qsizetype i = 0;
    qsizetype j = 0;
    while (true) {
        while (i < aKinds.size() && aKinds.at(i) != Kind::finished)
            ++i;
        while (j < bKinds.size() && bKinds.at(j) != Kind::finished)
            ++j;
        if (i == aKinds.size() || j == bKinds.size())
            return i == aKinds.size() && j == bKinds.size();
        if (a.record(i) != b.record(j) && !(finishedRowOf(a[i]) == finishedRowOf(b[j])))
            return false;
        ++i;
        ++j;
    }
}

IncidentRows::Kind IncidentRows::kindOf(const DownloadEntity& download)
{
    return download.status == DownloadStatus::failed      ? Kind::failed
           : download.status == DownloadStatus::completed ? Kind::finished
                                                          : Kind::none;
}

IncidentRows::WholeRead IncidentRows::readWhole(DownloadRecords downloads)
{
    WholeRead read{std::move(downloads), {}, {}};
    read.kinds = QList<Kind>(read.downloads.size(), Kind::none);
    for (qsizetype i = 0; i < read.downloads.size(); ++i) {
        const DownloadEntity& download = read.downloads[i];
        const Kind kind = kindOf(download);
        read.kinds[i] = kind;
        if (kind == Kind::failed)
            read.failed.append(failedRowOf(download));
    }
    return read;
}

bool IncidentRows::adopt(WholeRead read)
{
    // Compared first, since the moves below overwrite the old rows.
    const bool changed = read.failed != m_failed || !sameFinished(read.downloads, read.kinds, m_read, m_kinds);
    m_read = std::move(read.downloads);
    m_kinds = std::move(read.kinds);
    m_failed = std::move(read.failed);
    return changed;
}

void IncidentRows::rebuild()
{
    // While a worker reads, a change is just noted; `readAside` starts the rebuild once its own
    // rows are in.
    if (m_readingAside) {
        m_rebuildAgain = true;
        return;
    }
    const DownloadRecords downloads = m_watch->downloads();
    if (downloads.isSharedWith(m_read))
        return;
    if (m_read.isEmpty() && downloads.size() >= DownloadStatusWatch::readAsideFrom) {
        detach(readAside(downloads), this);
        return;
    }
    if (follow(downloads))
        Q_EMIT changed();
}

QCoro::Task<> IncidentRows::readAside(DownloadRecords downloads)
{
    const QPointer<IncidentRows> self(this);
    m_readingAside = true;
    // A read that failed leaves the next rebuild to read on the spot.
    const auto over = qScopeGuard([self] {
        if (self)
            self->m_readingAside = false;
    });
    // Below the GUI thread, with the other passes over the whole history.
    auto reading = runInBackgroundScan([downloads = std::move(downloads)] { return readWhole(downloads); });
    WholeRead read = co_await std::move(reading);
    if (!self)
        co_return;
    // Lowered before the signal and the rebuild below: with the flag still up, `rebuild` would
    // just set `m_rebuildAgain` and return.
    m_readingAside = false;
    if (adopt(std::move(read)))
        Q_EMIT changed();
    // A slot of `changed` may have deleted this object, so `self` is tested again.
    if (self && std::exchange(m_rebuildAgain, false))
        rebuild();
}

bool IncidentRows::follow(const DownloadRecords& downloads)
{
    if (m_read.isEmpty())
        return adopt(readWhole(downloads));
    const DownloadRecords read = std::exchange(m_read, downloads);
    // Indexes of the two lists are matched up only when the sizes agree. Going from 5 records to 6
    // reads all 6 anew and compares the whole lists at the end.
    const bool inPlace = read.size() == downloads.size();
    if (inPlace && std::ranges::equal(downloads.records(), read.records()))
        return false;
    QList<Kind> kinds(downloads.size(), Kind::none);
    QList<FailedRow> failed;
    if (inPlace)
        failed.reserve(m_failed.size() + 1);
    // Where the failed rows the list last read gave for the records up to here end.
    qsizetype failedAt = 0;
    bool changed = false;
    // A record that gives another kind of row than the one before it moves
    // rows from one list to the other, or only within the list order.
    bool regrouped = !inPlace;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        const Kind was = inPlace ? m_kinds.at(i) : Kind::none;
        if (inPlace && downloads.record(i) == read.record(i)) {
            kinds[i] = was;
            if (was == Kind::failed)
                failed.append(m_failed.at(failedAt++));
            continue;
        }
        const DownloadEntity& download = downloads[i];
        const Kind now = kindOf(download);
        kinds[i] = now;
        if (now == Kind::failed)
            failed.append(failedRowOf(download));
        if (!inPlace)
            continue;
        if (now != was)
            regrouped = true;
        else if (now == Kind::failed)
            changed = changed || !(failed.last() == m_failed.at(failedAt));
        else if (now == Kind::finished)
            changed = changed || !(finishedRowOf(download) == finishedRowOf(read[i]));
        // `failedAt` counts the old failed rows passed, so it moves on even when the record is no
        // longer failed. With old kinds {failed, finished, failed} and record 0 now completed, it
        // becomes 1 and record 2 still takes `m_failed[1]`.
        failedAt += was == Kind::failed;
    }
    // A download going from failed to none lands here, and the shorter failed list counts as a
    // change. The old kinds and rows are still needed, so this comes before the moves.
    if (regrouped)
        changed = failed != m_failed || !sameFinished(downloads, kinds, read, m_kinds);
    m_kinds = std::move(kinds);
    m_failed = std::move(failed);
    return changed;
}

} // namespace korvel
