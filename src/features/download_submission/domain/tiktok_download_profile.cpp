/*
 * Keeps the profile loaded at construction in memory and replaces it only after the store has
 * accepted the new one.
 */
#include "features/download_submission/domain/tiktok_download_profile.h"

#include "core/utils/async/lifetime.h"

namespace korvel {

TikTokDownloadProfileNotifier::TikTokDownloadProfileNotifier(
    std::shared_ptr<TikTokDownloadProfileStore> store, QObject* parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_options(m_store->load()) {}

QCoro::Task<> TikTokDownloadProfileNotifier::apply(TikTokDownloadOptions options) {
    const Lifetime life(this);
    const std::shared_ptr<TikTokDownloadProfileStore> store = m_store;
    auto saving = store->save(options);
    co_await std::move(saving);
    // The write stands even if the notifier is gone; only the member and the signal are skipped.
    if (!life) {
        co_return;
    }
    m_options = std::move(options);
    Q_EMIT changed();
}

} // namespace korvel
