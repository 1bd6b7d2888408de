#include "features/download_list/presentation/download_recovery_feed.h"

#include "core/providers/provider_container.h"
#include "features/download_list/presentation/download_list_item_model.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

DownloadRecoveryFeed::DownloadRecoveryFeed(ProviderContainer& container,
                                           QList<std::shared_ptr<DownloadListItemModel>> models, QObject* parent)
    : QObject(parent)
    , m_recovery(container.readShared(youtubeHttpRecoveryProvider))
    , m_models(std::move(models)) {
    connect(m_recovery.get(), &YouTubeHttpRecovery::changed, this, &DownloadRecoveryFeed::follow);
    follow();
}

void DownloadRecoveryFeed::follow() {
    for (const auto& model : m_models)
        model->setRecoveryAttempts(m_recovery->active());
}

} // namespace korvel
