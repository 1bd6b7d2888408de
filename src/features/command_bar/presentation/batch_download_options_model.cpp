/*
 * Turns a preset into the three selects of the batch options dialog and turns each pick back into
 * a change of that preset. The setters start detached tasks on the controller, whose stateChanged
 * signal is passed on as changed, so the view reads the form again from the controller's state.
 * The model keeps no copy of the form. Only apply marks the outcome as wanted, and
 * showBatchDownloadOptions reads that mark once the dialog has ended.
 */
#include "features/command_bar/presentation/batch_download_options_model.h"

#include "core/utils/async/detach.h"
#include "features/command_bar/domain/batch_download_options_rules.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/settings/presentation/active_preset_controller.h"

namespace korvel {
namespace OptionsRules = BatchDownloadOptionsRules;

namespace {

// The value is not checked against the choices, so a value outside the list reaches the view as it
// is.
OptionSelect batchOptionsSelect(const QString& value, const QList<OptionsRules::Choice>& choices)
{
    OptionSelect select{.value = value};
    for (const auto& choice : choices)
        select.options.append(OptionChoice{.value = choice.value, .label = choice.label});
    return select;
}

} // namespace

BatchDownloadOptionsModel::BatchDownloadOptionsModel(const FormatPresetExtended& preset, QObject* parent)
    : DialogModel(parent), m_controller(ActivePresetController::transient(preset, false))
{
    connect(m_controller.get(), &ActivePresetController::stateChanged, this, &BatchDownloadOptionsModel::changed);
}

BatchDownloadOptionsModel::~BatchDownloadOptionsModel() = default;

const FormatPresetExtended& BatchDownloadOptionsModel::current() const
{
    // Callers read this in place; setQuality takes a copy before it edits.
    return m_controller->state().currentConfig;
}

BatchOptionsForm BatchDownloadOptionsModel::form() const
{
    const FormatPresetExtended& preset = current();
    const Translate tr = appTranslate();
    const QList<OptionsRules::Choice> types{{QStringLiteral("video"), tr(QStringLiteral("navigation.video"), {})},
                                 {QStringLiteral("audio"), tr(QStringLiteral("navigation.audio"), {})}};
    // The audioOnly flag picks the quality list here and the parser in setQuality, so the two must
    // branch the same way: choice keys for audio, heights for video.
    return {.audioOnly = preset.audioOnly,
            .type = batchOptionsSelect(preset.audioOnly ? QStringLiteral("audio") : QStringLiteral("video"), types),
            .format = batchOptionsSelect(OptionsRules::currentFormatValue(preset), OptionsRules::formatChoices(preset, tr)),
            .quality = batchOptionsSelect(OptionsRules::currentQualityValue(preset),
                                          preset.audioOnly ? OptionsRules::audioQualityChoices(preset, tr)
                                                           : OptionsRules::videoQualityChoices(preset, tr))};
}

void BatchDownloadOptionsModel::setMediaType(bool audioOnly)
{
    // Picking the type already in use starts no task.
    if (audioOnly != current().audioOnly)
        detach(m_controller->setMediaType(audioOnly), this);
}

void BatchDownloadOptionsModel::setFormat(const QString& value)
{
    if (value.isEmpty() || value == OptionsRules::currentFormatValue(current()))
        return;
    // The format list mixes playback targets with plain containers. The target test comes first,
    // because setContainerFormat takes whatever is left and would receive a target's key as a
    // container name.
    if (const auto target = playbackTargetFromFormatChoice(value))
        detach(m_controller->setPlaybackTarget(*target), this);
    else
        detach(m_controller->setContainerFormat(value), this);
}

void BatchDownloadOptionsModel::setQuality(const QString& value)
{
    if (value.isEmpty() || value == OptionsRules::currentQualityValue(current()))
        return;
    FormatPresetExtended next = current();
    if (next.audioOnly) {
        const auto choice = PresetOptionRules::audioChoiceFromKey(value);
        if (!choice)
            return;
        next = next.copyWithAudioQuality(*choice);
    } else {
        // "1080" becomes 1080 and "0" is accepted, while "abc" and "-1" leave the preset as it
        // was.
        bool ok = false;
        const int height = value.toInt(&ok);
        if (!ok || height < 0)
            return;
        next.maxResolution = height;
        // A height picked by hand also switches off the automatic MKV choice in the same update.
        next.autoUseMkvForHighResolution = false;
    }
    detach(m_controller->updateConfig(std::move(next)), this);
}

void BatchDownloadOptionsModel::apply()
{
    if (isFinished())
        return;
    // Set before finish, because showBatchDownloadOptions tests it as soon as the dialog task
    // completes.
    m_applied = true;
    finish();
}

QCoro::Task<std::optional<FormatPresetExtended>> showBatchDownloadOptions(QPointer<QObject> context,
                                                                           FormatPresetExtended preset)
{
    DialogModelPtr<BatchDownloadOptionsModel> model(new BatchDownloadOptionsModel(preset));
    // The dialog gets a bare pointer, so the model has to stay owned by this coroutine until the
    // await below is over.
    auto running = runDialog(context, QStringLiteral("BatchDownloadOptionsDialog.qml"), model.get());
    co_await std::move(running);
    if (!model->applied())
        co_return std::nullopt;
    co_return model->current();
}

} // namespace korvel
