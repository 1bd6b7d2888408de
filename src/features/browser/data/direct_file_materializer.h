#pragma once

#include "core/platform/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>

namespace korvel::browser {

class BrowserDirectRequestVault;
class DirectFileDownloads;

// Turns a direct file of the companion browser into one pending row of the
// native direct engine, with the browser's request kept beside it, and
// starts it when the user lets downloads start on their own. Made shared:
// a hand-over's run holds it to its end.
class DirectFileMaterializer final : public std::enable_shared_from_this<DirectFileMaterializer> {
public:
    using OnQueued = std::function<QCoro::Task<>()>;

    DirectFileMaterializer(std::shared_ptr<DirectFileDownloads> downloads,
                           std::shared_ptr<BrowserDirectRequestVault> vault, std::shared_ptr<const Clock> clock,
                           QString logPrefix);

    // True once the row exists and `onQueued` ran; a start that fails after
    // that is no failure of the call. Every other failure throws and leaves
    // no row behind (unless taking a refused row back failed as well).
    QCoro::Task<bool> materialize(Json request, OnQueued onQueued);

private:
    QCoro::Task<> startRow(qint64 id, bool oneShotPost);

    std::shared_ptr<DirectFileDownloads> m_downloads;
    std::shared_ptr<BrowserDirectRequestVault> m_vault;
    std::shared_ptr<const Clock> m_clock;
    QString m_logPrefix;
};

} // namespace korvel::browser
