/*
 * Holds the preset map as notifier state, loaded from a single preference when the notifier is
 * made. Saving and removing follow the same path: a new map is derived from the current one, set
 * as state, then encoded and written in the background. The state is therefore current before the
 * write has finished.
 */
#include "features/studio/presentation/studio_presets_notifier.h"

#include "core/errors/result.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {

// A value of another type is no presets, as an unreadable text is.
StudioPresetMap storedPresets(const PreferenceStore* preferences) {
    if (!preferences)
        return {};
    try {
        const std::optional<QString> text = preferences->getString(StudioPresets::kKey);
        return text && !text->isEmpty() ? StudioPresets::decode(*text) : StudioPresetMap{};
    } catch (const std::exception&) {
        return {};
    }
}

// Both parameters are taken by value, so the coroutine itself keeps the store and the text alive
// while the write is pending.
QCoro::Task<> writePresets(std::shared_ptr<PreferenceStore> preferences, QString text) {
    auto writing = preferences->setString(StudioPresets::kKey, text);
    co_await caught(std::move(writing));
}

} // namespace

// The base is initialised before the member, so the store is read through the pointer before it is
// moved away.
StudioPresetsNotifier::StudioPresetsNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : StateNotifier<StudioPresetMap>(storedPresets(preferences.get()), parent)
    , m_preferences(std::move(preferences)) {}

void StudioPresetsNotifier::save(const QString& tool, const QString& name, const Json& data) {
    setState(StudioPresets::withSaved(state(), tool, name, data));
    persist();
}

void StudioPresetsNotifier::remove(const QString& tool, const QString& name) {
    setState(StudioPresets::withRemoved(state(), tool, name));
    persist();
}

void StudioPresetsNotifier::persist() {
    // Encodes the state as it is now, so setState has to come first. Without a store, changes last
    // only as long as this object.
    if (m_preferences)
        detach(writePresets(m_preferences, StudioPresets::encode(state())), this);
}

const Provider<StudioPresetsNotifier> studioPresetsProvider(QStringLiteral("studioPresetsProvider"), [](ProviderRef& ref) {
    return std::make_shared<StudioPresetsNotifier>(ref.watchShared(sharedPreferencesProvider));
});

} // namespace korvel
