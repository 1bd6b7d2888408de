#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvel {

class PreferenceStore;

inline const QString kNativeYouTubeRolloutSeedKey = QStringLiteral("native_youtube_rollout_seed_v1");

// The per-installation seed that places this installation in the native
// YouTube engine's rollout: a seed shorter than 16 characters is replaced by
// a new random UUID. Answers the seed in force.
QCoro::Task<QString> ensureNativeYouTubeRolloutSeed(std::shared_ptr<PreferenceStore> preferences,
                                                    std::function<QString()> uuid = {});

} // namespace korvel
