/*
 * Passes the recovery's running attempts to each list model, once at construction and again
 * whenever the recovery signals a change.
 */
#include "features/download_list/presentation/download_recovery_feed.h"

#include "core/utils/required_port.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/ytdlp/domain/youtube_http_recovery.h"

namespace korvel {

DownloadRecoveryFeed::DownloadRecoveryFeed(std::shared_ptr<YouTubeHttpRecovery> recovery,
                                           QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent)
    : QObject(parent)
    , m_recovery(requiredPort(std::move(recovery), "DownloadRecoveryFeed", "YouTubeHttpRecovery"))
    , m_models(std::move(models)) {
    connect(m_recovery.get(), &YouTubeHttpRecovery::changed, this, &DownloadRecoveryFeed::follow);
    // The signal reports later changes only, so this call gives the models the attempts that were
    // already running.
    follow();
}

void DownloadRecoveryFeed::follow() {
    for (const auto& model : m_models)
        model->setRecoveryAttempts(m_recovery->active());
}

} // namespace korvel
