#pragma once

#include "features/source_browse/domain/tiktok_download_options.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class PreferenceStore;

// The remembered TikTok outputs in the preference store; without a store
// it reads the defaults and keeps nothing.
class TikTokDownloadProfileRepository final {
public:
    static inline const QString kKey = QStringLiteral("settings_tiktok_download_profile_v2");

    explicit TikTokDownloadProfileRepository(std::shared_ptr<PreferenceStore> store);

    // The stored profile; the defaults when none is stored or it does not read.
    TikTokDownloadOptions load() const;
    // Throws a storage error when the store refuses the write.
    QCoro::Task<> save(TikTokDownloadOptions options);

private:
    std::shared_ptr<PreferenceStore> m_store;
};

// The user's TikTok download profile: what automatic starts of a post take.
class TikTokDownloadProfileNotifier final : public QObject {
    Q_OBJECT
public:
    explicit TikTokDownloadProfileNotifier(std::shared_ptr<TikTokDownloadProfileRepository> repository,
                                           QObject* parent = nullptr);

    const TikTokDownloadOptions& options() const { return m_options; }
    // Stores the options, then takes them; a refused write leaves the profile as it was.
    QCoro::Task<> apply(TikTokDownloadOptions options);

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<TikTokDownloadProfileRepository> m_repository;
    TikTokDownloadOptions m_options;
};

} // namespace korvel
