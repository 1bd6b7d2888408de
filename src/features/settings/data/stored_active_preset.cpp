#include "features/settings/data/stored_active_preset.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/bounded_json.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_store.h"

#include <stdexcept>

namespace korvel {

namespace K = Settings;

ActivePresetState storedActivePreset(const PreferenceStore& store, const QList<FormatPresetExtended>& presets) {
    std::optional<QString> storedId;
    bool manual = false;
    std::optional<QString> config;
    try {
        storedId = store.getString(K::activePresetId);
        manual = store.getBool(K::useManualMode).value_or(false);
        config = store.getString(K::currentConfig);
    } catch (const PreferenceTypeException& error) {
        appLogger().warning(QStringLiteral("ActivePresetController: ") + QString::fromUtf8(error.what()));
    }
    FormatPresetExtended preset = findPresetOrDefault(presets, storedId.value_or(defaultPresetId));
    if (!storedId) {
        const QString automatic = QStringLiteral("auto");
        preset.containerFormat = QStringLiteral("mp4");
        preset.videoCodec = automatic;
        preset.audioCodec = automatic;
        preset.autoUseMkvForHighResolution = false;
        preset.playbackTarget = PlaybackPlatformTarget::windows;
    }
    FormatPresetExtended working = preset;
    if (config && !config->isEmpty()) {
        try {
            const Json json = parseBoundedJson(config->toUtf8());
            if (!json.is_object())
                throw std::invalid_argument("current_config is not a JSON object");
            working = FormatPresetExtended::fromJson(json);
        } catch (const std::exception& error) {
            appLogger().error(
                QStringLiteral(
                    "ActivePresetController: corrupt current_config JSON, falling back to active preset"),
                LogError(error));
        }
    }
    return ActivePresetState{preset.id, preset, working, manual};
}

// The answer is a named value and the key a copy: GCC 12 resumes a task that
// a condition awaits from a coroutine parameter into a frame it has lost, and
// the key is read after the write, when the caller's text may be gone.
QCoro::Task<> requirePreferenceWrite(QCoro::Task<bool> write, QString key) {
    const bool stored = co_await std::move(write);
    if (!stored)
        throw AppException::storage(QStringLiteral("The preference store refused ") + key);
}

namespace {
// The text is made inside the task, so a configuration that cannot be
// written out fails the write like a refusal does.
QCoro::Task<> storeConfig(std::shared_ptr<PreferenceStore> store, FormatPresetExtended config) {
    auto writing = requirePreferenceWrite(store->setString(K::currentConfig, toQString(config.toJson().dump())),
                                          K::currentConfig);
    co_await std::move(writing);
}
} // namespace

QCoro::Task<> writeCurrentConfig(std::shared_ptr<SettingsStore> held, std::shared_ptr<PreferenceStore> store,
                                 FormatPresetExtended config) {
    const FormatPresetExtended previous = held->activePreset().currentConfig;
    ActivePresetState next = held->activePreset();
    next.currentConfig = config;
    held->setActivePreset(std::move(next));
    auto storing = storeConfig(std::move(store), config);
    const Caught<void> stored = co_await caught(std::move(storing));
    if (stored.isSuccess())
        co_return;
    // No view may show a configuration the store does not hold.
    if (held->activePreset().currentConfig.toJson() == config.toJson()) {
        ActivePresetState back = held->activePreset();
        back.currentConfig = previous;
        held->setActivePreset(std::move(back));
    }
    stored.dataOrThrow();
}

StoredActivePresetKeys::StoredActivePresetKeys(std::shared_ptr<PreferenceStore> store)
    : m_store(store ? std::move(store)
                    : throw std::invalid_argument("The active preset's keys need a preference store")) {}

ActivePresetState StoredActivePresetKeys::stored(const QList<FormatPresetExtended>& presets) const {
    return storedActivePreset(*m_store, presets);
}

QCoro::Task<> StoredActivePresetKeys::writeCurrentConfig(std::shared_ptr<SettingsStore> held,
                                                         FormatPresetExtended config) {
    return korvel::writeCurrentConfig(std::move(held), m_store, std::move(config));
}

QCoro::Task<> StoredActivePresetKeys::writeManualMode(bool manual) {
    return requirePreferenceWrite(m_store->setBool(K::useManualMode, manual), K::useManualMode);
}

QCoro::Task<bool> StoredActivePresetKeys::writeActivePresetId(QString id) {
    return m_store->setString(K::activePresetId, id);
}

QCoro::Task<bool> StoredActivePresetKeys::forgetCurrentConfig() {
    return m_store->remove(K::currentConfig);
}

} // namespace korvel
