#pragma once

#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_runtime/domain/runtime/retry_note.h"
#include "features/download_runtime/domain/runtime/retry_request.h"

#include <QCoroTask>
#include <QHash>
#include <optional>

namespace korvel {

// The retries of failed or deferred rows as the downloads list asks for
// them, with the record of who asked for each row's next start.
class DownloadRetries {
public:
    virtual ~DownloadRetries() = default;

    // True when the retry started or was parked for a slot.
    virtual QCoro::Task<bool> retry(qint64 id, RetryRequest request) = 0;
    // A retry of the row is being admitted.
    virtual bool admitting(qint64 id) const = 0;

    // Who asks for the next start of a row.
    virtual void noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId = std::nullopt) = 0;
    virtual std::optional<RetryNote> takeSource(qint64 id) = 0;
    virtual void forgetSource(qint64 id) = 0;
    virtual bool holdsSources() const = 0;
    // The notes of rows that left the table are forgotten.
    virtual void forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) = 0;
};

} // namespace korvel
