#pragma once

#include "core/providers/async_value.h"
#include "features/download_list/presentation/download_stall_watch.h"

#include <QList>
#include <QObject>
#include <map>
#include <memory>

namespace korvel {

class DownloadListItemModel;

// Hands the watchdog's published stalls to the download lists, with the
// engine's answer whether each stalled transfer can restart; the answer is
// asked when a stall appears and dropped when it goes, so a later stall asks
// again. Keep-waiting goes straight to the watchdog.
class DownloadStallFeed final : public QObject {
    Q_OBJECT
public:
    // A missing watch throws std::invalid_argument naming it.
    DownloadStallFeed(std::shared_ptr<DownloadStallWatch> watch, QList<std::shared_ptr<DownloadListItemModel>> models,
                      QObject* parent = nullptr);
    ~DownloadStallFeed() override;

    void keepWaiting(qint64 id);

private:
    void follow();
    void askRestart(qint64 id);
    void answerRestart(qint64 id, std::optional<bool> supported);

    std::shared_ptr<DownloadStallWatch> m_watch;
    QList<std::shared_ptr<DownloadListItemModel>> m_models;
    std::map<qint64, std::shared_ptr<AsyncValue<bool>>> m_restartAnswers;
};

} // namespace korvel
