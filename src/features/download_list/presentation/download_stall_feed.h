#pragma once

#include "core/providers/async_value.h"

#include <QList>
#include <QObject>
#include <map>
#include <memory>

namespace korvel {

class DownloadListItemModel;
class ProviderContainer;

// Hands the watchdog's published stalls to the download lists, with the
// engine's answer whether each stalled transfer can restart; the answer is
// asked when a stall appears and dropped when it goes, so a later stall asks
// again. Keep-waiting goes straight to the watchdog.
class DownloadStallFeed final : public QObject {
    Q_OBJECT
public:
    DownloadStallFeed(ProviderContainer& container, QList<std::shared_ptr<DownloadListItemModel>> models,
                      QObject* parent = nullptr);
    ~DownloadStallFeed() override;

    void keepWaiting(qint64 id);

private:
    void follow();
    void askRestart(qint64 id);
    void answerRestart(qint64 id, std::optional<bool> supported);

    ProviderContainer& m_container;
    QList<std::shared_ptr<DownloadListItemModel>> m_models;
    int m_listener = 0;
    std::map<qint64, std::shared_ptr<AsyncValue<bool>>> m_restartAnswers;
};

} // namespace korvel
