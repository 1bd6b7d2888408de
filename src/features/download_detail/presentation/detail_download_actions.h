#pragma once

#include "features/download_model/domain/entities/download_config.h"
#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// What a download's detail card does to its download. Each reports its own
// outcome to the person while `view` is still there.
class DetailDownloadActions {
public:
    using View = QPointer<QObject>;

    virtual ~DetailDownloadActions() = default;

    virtual QCoro::Task<> cancel(View view, qint64 id) = 0;
    virtual QCoro::Task<> pause(View view, qint64 id) = 0;
    virtual QCoro::Task<> resume(View view, qint64 id) = 0;
    // Whether the retry was accepted; `adviceId` names the advice the card showed.
    virtual QCoro::Task<bool> retry(View view, qint64 id, RetrySource source,
                                    std::optional<QString> adviceId = std::nullopt) = 0;
    virtual QCoro::Task<> recoverMissingFile(View view, DownloadEntity download) = 0;
    virtual QCoro::Task<> openInBrowser(View view, DownloadEntity download) = 0;
    // Removes the download from the history, asking about its file first;
    // `onDeleteStarted` runs once the removal goes ahead.
    virtual QCoro::Task<> remove(View view, DownloadEntity download, std::function<void()> onDeleteStarted) = 0;
};

} // namespace korvel
