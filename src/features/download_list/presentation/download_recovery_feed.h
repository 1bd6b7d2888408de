#pragma once

#include <QList>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadListItemModel;
class YouTubeHttpRecovery;

// Hands the running HTTP 403 recovery attempts to the download lists, so a
// card can say which attempt of three is running.
class DownloadRecoveryFeed final : public QObject {
    Q_OBJECT
public:
    // A missing recovery throws std::invalid_argument naming it.
    DownloadRecoveryFeed(std::shared_ptr<YouTubeHttpRecovery> recovery,
                         QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent = nullptr);

private:
    void follow();

    std::shared_ptr<YouTubeHttpRecovery> m_recovery;
    QList<std::shared_ptr<DownloadListItemModel>> m_models;
};

} // namespace korvel
