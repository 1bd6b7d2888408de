/*
 * Returns the stored rollout seed, or creates, stores and returns a new one if it is missing or
 * too short.
 */
#include "features/ytdlp/data/ytdlp/native_youtube_rollout_seed.h"

#include "core/storage/preferences/preference_store.h"

#include <QUuid>

namespace korvel {

QCoro::Task<QString> ensureNativeYouTubeRolloutSeed(std::shared_ptr<PreferenceStore> preferences,
                                                    std::function<QString()> uuid) {
    const std::optional<QString> stored = preferences->getString(kNativeYouTubeRolloutSeedKey);
    if (stored && stored->size() >= 16)
        co_return *stored;
    // A UUID without braces has 36 characters, so it passes the length check on the next call.
    const QString seed = uuid ? uuid() : QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await preferences->setString(kNativeYouTubeRolloutSeedKey, seed);
    co_return seed;
}

} // namespace korvel
