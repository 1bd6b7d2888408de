/*
 * Turns the active preset and the settings into the texts of the chip and its popover, and passes
 * each row's action to the edit service. Nothing is cached: every getter reads the current state
 * anew, and one shared signal makes the views read again after a change of preset, settings or
 * language. Edits run as detached tasks, so their effect comes back through that signal and not as
 * a return value.
 */
#include "features/command_bar/presentation/preset_chip_model.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "features/command_bar/domain/preset_display.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"

namespace korvel {

PresetChipModel::PresetChipModel(std::shared_ptr<PresetEditService> edits, QObject* parent)
    : QObject(parent), m_edits(std::move(edits))
{
    // Connected to the service and not to the controller, which can be replaced; the service keeps
    // its signal going across a rebuild.
    connect(m_edits.get(), &PresetEditService::presetChanged, this, &PresetChipModel::changed);
    // Settings matter too, since they supply the display defaults and the fallback download path.
    connect(&m_edits->settings(), &StateNotifierBase::stateChanged, this, &PresetChipModel::changed);
    // The texts are translated inside the getters, so a language change has to make views read
    // them again.
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
}

QString PresetChipModel::chipValue() const
{
    const auto& state = m_edits->controller()->state();
    // Manual mode hides the configuration's summary: the chip shows just the mode's short name.
    if (state.useManualMode)
        return appText(QStringLiteral("home.preset.manualModeShort"));
    return PresetDisplay::chipLabel(state.currentConfig, appText(QStringLiteral("home.advancedDefaults.automatic")),
                                    appText(QStringLiteral("home.preset.bestQualityShort")),
                                    PresetDisplayDefaults::fromSettings(m_edits->settings().state()));
}

bool PresetChipModel::audioOnly() const
{
    return m_edits->controller()->state().currentConfig.audioOnly;
}

QString PresetChipModel::formatValue() const
{
    return PresetDisplay::popoverFormat(m_edits->controller()->state().currentConfig,
                                        PresetDisplayDefaults::fromSettings(m_edits->settings().state()),
                                        appText(QStringLiteral("home.preset.formatAuto")));
}

QString PresetChipModel::qualityValue() const
{
    const auto& state = m_edits->controller()->state();
    if (state.useManualMode)
        return appText(QStringLiteral("home.preset.manualModeShort"));
    return PresetDisplay::popoverQuality(state.currentConfig, appText(QStringLiteral("home.advancedDefaults.automatic")),
                                         appText(QStringLiteral("home.preset.bestQualityShort")),
                                         PresetDisplayDefaults::fromSettings(m_edits->settings().state()));
}

QString PresetChipModel::saveLocationValue() const
{
    const auto& config = m_edits->controller()->state().currentConfig;
    // A configuration without its own folder shows the settings' download path, so this text can
    // change when only the settings do.
    return PresetDisplay::popoverSaveLocation(config.saveLocation.value_or(m_edits->settings().state().downloadPath));
}

double PresetChipModel::popoverRadius() const
{
    return HeaderBrandLayout::forBrand(BrandConfig::current().brand()).popoverRadius;
}

void PresetChipModel::setType(bool audioOnly)
{
    // Pressing the type already active starts no edit.
    if (audioOnly != this->audioOnly())
        detach(m_edits->setType(audioOnly), this);
}

void PresetChipModel::editFormat(QObject* owner)
{
    // The service takes the configuration by value, so the edit works from what was active at the
    // click, even if the preset changes while its dialog is open.
    detach(m_edits->editContainerFormat(owner, m_edits->controller()->state().currentConfig), this);
}

void PresetChipModel::editQuality(QObject* owner)
{
    detach(m_edits->editQuality(owner, m_edits->controller()->state().currentConfig), this);
}

void PresetChipModel::editSaveLocation(QObject* owner)
{
    detach(m_edits->editSaveLocation(owner, m_edits->controller()->state().currentConfig), this);
}

void PresetChipModel::openAdvanced(QObject* owner)
{
    detach(m_edits->openAdvanced(owner), this);
}

} // namespace korvel
