#include "features/download_submission/data/tiktok_download_profile_repository.h"

#include "core/errors/app_exception.h"
#include "core/storage/preferences/preference_store.h"

namespace korvel {

TikTokDownloadProfileRepository::TikTokDownloadProfileRepository(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

TikTokDownloadOptions TikTokDownloadProfileRepository::load() const {
    if (!m_store) {
        return {};
    }
    const QString text = m_store->getString(kKey).value_or(QString()).trimmed();
    if (text.isEmpty()) {
        return {};
    }
    try {
        return TikTokDownloadOptions::tryFromJson(parseJsonLenient(text.toUtf8()))
            .value_or(TikTokDownloadOptions{});
    } catch (const Json::exception&) {
        return {};
    }
}

QCoro::Task<> TikTokDownloadProfileRepository::save(TikTokDownloadOptions options) {
    if (!m_store) {
        co_return;
    }
    const std::shared_ptr<PreferenceStore> store = m_store;
    const QString text = QString::fromStdString(options.toJson().dump());
    auto writing = store->setString(kKey, text);
    const bool written = co_await std::move(writing);
    if (!written) {
        throw AppException::storage(QStringLiteral("The TikTok download profile could not be saved"));
    }
}

} // namespace korvel
