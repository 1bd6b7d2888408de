#pragma once

#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/downloads/domain/fresh_link_source.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"

#include <QCoroTask>
#include <memory>
#include <optional>

namespace korvel {

// Link refresh rules: the quality label a resolver item must match, the
// canonical TikTok post address, and the quality to use of a re-extraction.
bool cdnRefreshLabelMatches(const std::optional<QString>& wantedLabel, const std::optional<QString>& label);
bool isCanonicalTikTokPostUrl(const QString& url);
std::optional<Quality> matchCdnRefreshQuality(const DownloadEntity& row, const QList<Quality>& qualities);

// Refresh of an expired direct media link: a fresh link is resolved from the
// row's source page and written into the row only while the row is unchanged.
class LinkRefresher final {
public:
    LinkRefresher(std::shared_ptr<FreshLinkSource> sources, std::shared_ptr<DownloadQueueStore> store, RuntimeLog log);

    // Whether a failure with this code is worth a fresh link.
    bool applies(const DownloadEntity& row, DownloadErrorCode code) const;
    // True once the row holds a fresh direct link and may be retried.
    QCoro::Task<bool> refresh(DownloadEntity row);
    // Running refreshes give up at their next step.
    void stop();

private:
    QCoro::Task<bool> storeUrl(DownloadEntity row, QString url);
    void logLine(LogLevel level, const QString& line) const;

    std::shared_ptr<FreshLinkSource> m_sources;
    std::shared_ptr<DownloadQueueStore> m_store;
    RuntimeLog m_log;
    LifetimeScope m_running;
};

} // namespace korvel
