#include "features/incidents/data/incident_rows.h"

#include "features/crash_signals/domain/download_status_rows.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <algorithm>

namespace korvel {

FailedRow failedRowOf(const DownloadEntity& download)
{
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

void IncidentRows::rebuild()
{
    const DownloadRecords downloads = m_watch->downloads();
    if (downloads.isSharedWith(m_read))
        return;
    if (follow(downloads))
        Q_EMIT changed();
}

bool IncidentRows::follow(const DownloadRecords& downloads)
{
    const DownloadRecords read = std::exchange(m_read, downloads);
    const bool inPlace = read.size() == downloads.size();
    if (inPlace && std::ranges::equal(downloads.records(), read.records()))
        return false;
    QList<Kind> kinds(downloads.size(), Kind::none);
    QList<FailedRow> failed;
    QList<FinishedRow> finished;
    if (inPlace) {
        failed.reserve(m_failed.size() + 1);
        finished.reserve(m_finished.size() + 1);
    } else {
        // A long history is mostly finished rows: a first list is sized for
        // all of them at once, a later one for one row more than before.
        finished.reserve(read.isEmpty() ? downloads.size() : m_finished.size() + 1);
    }
    // Where the rows the list last read gave for the records up to here end.
    qsizetype failedAt = 0;
    qsizetype finishedAt = 0;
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
            else if (was == Kind::finished)
                finished.append(m_finished.at(finishedAt++));
            continue;
        }
        const DownloadEntity& download = downloads[i];
        const Kind now = download.status == DownloadStatus::failed      ? Kind::failed
                         : download.status == DownloadStatus::completed ? Kind::finished
                                                                        : Kind::none;
        kinds[i] = now;
        if (now == Kind::failed)
            failed.append(failedRowOf(download));
        else if (now == Kind::finished)
            finished.append({download.platform, download.updatedAt});
        if (!inPlace)
            continue;
        if (now != was)
            regrouped = true;
        else if (now == Kind::failed)
            changed = changed || !(failed.last() == m_failed.at(failedAt));
        else if (now == Kind::finished)
            changed = changed || !(finished.last() == m_finished.at(finishedAt));
        failedAt += was == Kind::failed;
        finishedAt += was == Kind::finished;
    }
    if (regrouped)
        changed = failed != m_failed || finished != m_finished;
    // Room sized for rows that gave none is given back.
    if (finished.capacity() > 2 * finished.size() + 64)
        finished.squeeze();
    m_kinds = std::move(kinds);
    m_failed = std::move(failed);
    m_finished = std::move(finished);
    return changed;
}

} // namespace korvel
