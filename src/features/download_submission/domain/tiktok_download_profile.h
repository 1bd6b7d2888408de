#pragma once

#include "features/download_submission/domain/tiktok_download_profile_ports.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

// The user's TikTok download profile: what automatic starts of a post take.
class TikTokDownloadProfileNotifier final : public QObject, public TikTokDownloadProfileOptions {
    Q_OBJECT
public:
    explicit TikTokDownloadProfileNotifier(std::shared_ptr<TikTokDownloadProfileStore> store,
                                           QObject* parent = nullptr);

    const TikTokDownloadOptions& options() const override { return m_options; }
    // Stores the options, then takes them; a refused write leaves the profile as it was.
    QCoro::Task<> apply(TikTokDownloadOptions options);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<TikTokDownloadProfileStore> m_store;
    TikTokDownloadOptions m_options;
};

} // namespace korvel
