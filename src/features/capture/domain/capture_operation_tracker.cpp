/*
 * Turns the progress of downloads into at most one popup result per operation. begin opens an
 * operation, registerDownload attaches rows to it, startFailed counts failed starts, and seal
 * marks it as ready to end. update then matches the rows against successive record lists; an
 * operation that is sealed with every row done is removed and passed to resultOf, which makes a
 * success, login or failure result, or none. Operations live in a list searched by key.
 */
#include "features/capture/domain/capture_operation_tracker.h"

#include "core/l10n/app_localizations.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace korvel {

CaptureOperationTracker::Operation* CaptureOperationTracker::find(const QString& key)
{
    const auto found = std::find_if(m_operations.begin(), m_operations.end(),
                                    [&key](const Operation& operation) { return operation.key == key; });
    return found == m_operations.end() ? nullptr : &*found;
}

void CaptureOperationTracker::begin(const std::optional<QString>& operationId, const QString& rawUrl)
{
    // Without an id there is nothing to open; registerDownload makes the entry later under a key
    // of its own.
    if (!operationId)
        return;
    Operation fresh;
    fresh.key = *operationId;
    fresh.id = operationId;
    fresh.rawUrl = rawUrl;
    // Beginning an id again starts it afresh: its old rows, failure count and seal are lost.
    if (Operation* existing = find(*operationId))
        *existing = std::move(fresh);
    else
        m_operations.push_back(std::move(fresh));
}

void CaptureOperationTracker::registerDownload(qint64 downloadId, const std::optional<QString>& operationId,
                                               const QString& rawUrl, bool suppressResult)
{
    // Download 42 without an operation id gets the key `download:42`, and its id stays empty in
    // the result.
    const QString key = operationId.value_or(QStringLiteral("download:") + QString::number(downloadId));
    Operation* operation = find(key);
    if (!operation) {
        Operation fresh;
        fresh.key = key;
        fresh.id = operationId;
        fresh.rawUrl = rawUrl;
        // No open operation has this key, so the new entry is sealed at once; otherwise update
        // would hold it until a seal call for that key.
        fresh.sealed = true;
        m_operations.push_back(std::move(fresh));
        operation = &m_operations.back();
    }
    if (suppressResult)
        operation->suppressResult = true;
    const bool known = std::any_of(operation->rows.begin(), operation->rows.end(),
                                   [downloadId](const Row& row) { return row.downloadId == downloadId; });
    // Registering a download twice adds no second row, which would distort the counts shown in the
    // message.
    if (!known)
        operation->rows.push_back(Row{downloadId});
}

void CaptureOperationTracker::startFailed(const QString& operationId)
{
    if (Operation* operation = find(operationId))
        ++operation->startFailures;
}

void CaptureOperationTracker::seal(const QString& operationId)
{
    if (Operation* operation = find(operationId))
        operation->sealed = true;
}

std::vector<PopupActionResult> CaptureOperationTracker::update(const DownloadRecords& previous,
                                                              const DownloadRecords& current,
                                                              const QString& cancelledText,
                                                              const QString& genericFailureText,
                                                              const QSet<qint64>& retrying)
{
    // Lets a removed download be told from one not listed yet, even if its row was never matched
    // in an earlier call.
    QSet<qint64> before;
    for (const DownloadEntity& download : previous)
        before.insert(download.id);
    QHash<qint64, const DownloadEntity*> now;
    for (const DownloadEntity& download : current)
        now.insert(download.id, &download);

    std::vector<PopupActionResult> results;
    std::vector<Operation> open;
    for (Operation& operation : m_operations) {
        for (Row& row : operation.rows) {
            const DownloadEntity* download = now.value(row.downloadId, nullptr);
            if (!download) {
                // Not there yet, unless it was seen before: then it went away.
                if (!row.done && (row.seen || before.contains(row.downloadId))) {
                    // A row that was already done is left alone, so a completed download removed
                    // from the list afterwards still counts as a success.
                    row.done = true;
                    row.gone = true;
                }
                continue;
            }
            row.seen = true;
            row.gone = false;
            // A copy, because resultOf may need the record after it has left the list.
            row.download = *download;
            const DownloadStatus status = download->status;
            // A failed download listed in retrying is not done, and a row can go back to not done
            // when its status changes.
            row.done = status == DownloadStatus::completed || status == DownloadStatus::cancelled
                || (status == DownloadStatus::failed && !retrying.contains(row.downloadId));
        }
        // all_of is true for no rows, so a sealed operation without downloads ends here too; it
        // yields a result only if a start failed.
        const bool ended = operation.sealed
            && std::all_of(operation.rows.begin(), operation.rows.end(), [](const Row& row) { return row.done; });
        if (!ended) {
            open.push_back(std::move(operation));
            continue;
        }
        if (std::optional<PopupActionResult> result = resultOf(operation, cancelledText, genericFailureText))
            results.push_back(std::move(*result));
    }
    m_operations = std::move(open);
    return results;
}

std::optional<PopupActionResult> CaptureOperationTracker::resultOf(const Operation& operation,
                                                                  const QString& cancelledText,
                                                                  const QString& genericFailureText) const
{
    if (operation.suppressResult || (operation.rows.empty() && operation.startFailures == 0))
        return std::nullopt;
    const auto failed = [](const Row& row) {
        return row.gone || !row.download || row.download->status != DownloadStatus::completed;
    };
    const int failedRows = int(std::count_if(operation.rows.begin(), operation.rows.end(), failed));
    const std::optional<QString> sourceUrl = operation.rawUrl;
    if (failedRows == 0 && operation.startFailures == 0) {
        // The early return above rules out an empty list here, and no failed row means the record
        // is present. With several files, the first one is reported.
        const DownloadEntity& first = *operation.rows.front().download;
        return PopupActionResult::completedWith(first.filename, QDir(first.savePath).filePath(first.filename),
                                                operation.id, sourceUrl);
    }
    const auto firstFailed = std::find_if(operation.rows.begin(), operation.rows.end(), failed);
    // Null when nothing but starts failed; the generic text is then used.
    const Row* row = firstFailed == operation.rows.end() ? nullptr : &*firstFailed;
    const std::optional<DownloadEntity> download = row ? row->download : std::nullopt;
    const bool cancelled = row && (row->gone || (download && download->status == DownloadStatus::cancelled));
    const QString storedMessage = download ? download->errorMessage.value_or(QString()) : QString();
    const DownloadErrorCode code = DownloadErrorCodeX::fromStoredMessage(download ? download->errorMessage : std::nullopt)
                                       .value_or(DownloadErrorClassifier::classifyMessage(storedMessage));
    // The login result speaks for a single download; with more, the ordinary failure carries the
    // count.
    if (code == DownloadErrorCode::loginRequired && operation.rows.size() == 1 && operation.startFailures == 0)
        return PopupActionResult::authRequiredFor(operation.id, sourceUrl);
    QString message = genericFailureText;
    if (cancelled)
        message = cancelledText;
    else if (!storedMessage.isEmpty())
        message = code == DownloadErrorCode::browserContextRequired
            ? AppLocalizations::tr(QStringLiteral("browser.mediaSniffOpenSpecificVideo"))
            : AppLocalizations::errorFeedbackHint(DownloadErrorCodeX::localizationName(code));
    const int items = int(operation.rows.size()) + operation.startFailures;
    // With 3 rows of which 1 failed, plus 1 failed start, items is 4 and the message starts with
    // `2/4: `.
    if (items > 1)
        message = QStringLiteral("%1/%2: ").arg(failedRows + operation.startFailures).arg(items) + message;
    return PopupActionResult::failedWith(message, cancelled ? std::nullopt : std::optional<QString>(toString(code)),
                                         operation.id, sourceUrl);
}

} // namespace korvel
