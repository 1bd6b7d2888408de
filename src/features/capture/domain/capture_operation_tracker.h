#pragma once

#include "features/url_intake/domain/popup_action_result.h"
#include "features/download_model/domain/entities/download_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace korvel {

// Links the popup's download operations to the downloads they made and,
// from successive download lists, tells which operations ended and how.
class CaptureOperationTracker final {
public:
    // Opens an operation under its id (replacing one of the same id); without an id nothing.
    void begin(const std::optional<QString>& operationId, const QString& rawUrl);
    // Adds the download to its operation, one made sealed when none is open.
    // `suppressResult` silences the operation for good.
    void registerDownload(qint64 downloadId, const std::optional<QString>& operationId, const QString& rawUrl,
                          bool suppressResult = false);
    // A start that failed before any download row existed.
    void startFailed(const QString& operationId);
    // No further download joins the operation.
    void seal(const QString& operationId);
    // The results of the operations that ended between the two lists, which
    // are forgotten. A failed download in `retrying` will still be retried by
    // itself, so its operation has not ended.
    std::vector<PopupActionResult> update(const DownloadRecords& previous, const DownloadRecords& current,
                                          const QString& cancelledText, const QString& genericFailureText,
                                          const QSet<qint64>& retrying);
    bool isEmpty() const { return m_operations.empty(); }

private:
    struct Row {
        qint64 downloadId = 0;
        std::optional<DownloadEntity> download;
        bool seen = false;
        bool done = false;
        bool gone = false;
    };
    struct Operation {
        QString key;
        std::optional<QString> id;
        QString rawUrl;
        std::vector<Row> rows;
        bool sealed = false;
        bool suppressResult = false;
        int startFailures = 0;
    };

    Operation* find(const QString& key);
    std::optional<PopupActionResult> resultOf(const Operation& operation, const QString& cancelledText,
                                              const QString& genericFailureText) const;

    std::vector<Operation> m_operations;
};

} // namespace korvel
