/*
 * Feeds the automation row of the command bar: its switch, its media, format, quality and location
 * controls, and their widths and captions. Values are read from the preset controller and the
 * settings on demand, so the getters hold no copies that could go stale. The choose and press
 * methods start a change through the edit service or the library dialogs; the row hears of preset
 * and settings changes through the signals connected in the constructor, which lead to changed().
 * Alongside this the model tracks whether the effective save folder exists, probing again on a
 * timer while it is missing.
 */
#include "features/command_bar/presentation/automation_row_model.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/command_bar/domain/preset_display.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/folder_probe.h"
#include "features/command_bar/presentation/preset_edit_service.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"

#include <array>
#include <chrono>

namespace korvel {
namespace P = PresetOptionRules;

namespace {

constexpr auto kRecheckInterval = std::chrono::seconds(10);

OptionSelect valueList(const QString& value, const QString& label, const QList<OptionChoice>& options)
{
    return {.value = value, .label = label, .options = options};
}

OptionChoice entry(const QString& value, const QString& label)
{
    return {.value = value, .label = label};
}

} // namespace

AutomationRowModel::AutomationRowModel(std::shared_ptr<PresetEditService> edits, std::shared_ptr<TimerSource> timers,
                                       FolderExists folderExists, Brand brand, QObject* parent)
    : QObject(parent),
      m_edits(std::move(edits)),
      m_timers(std::move(timers)),
      m_folderExists(std::move(folderExists)),
      m_brand(HeaderBrandLayout::forBrand(brand))
{
    // Either signal can alter the effective save location, so the folder check runs before
    // listeners are told to read the row again.
    const auto rebuild = [this] {
        scheduleSaveLocationCheck();
        Q_EMIT changed();
    };
    connect(m_edits.get(), &PresetEditService::presetChanged, this, rebuild);
    // The settings matter here because their download path is the fallback when the preset has no
    // folder of its own.
    connect(&m_edits->settings(), &StateNotifierBase::stateChanged, this, rebuild);
    // The labels are looked up as they are read: a new language only has to be announced.
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
    scheduleSaveLocationCheck();
}

AutomationRowModel::~AutomationRowModel() = default;

bool AutomationRowModel::autoDownload() const
{
    return !m_edits->controller()->state().useManualMode;
}

QString AutomationRowModel::switchLabel() const
{
    return appText(m_brand.switchLabelKey);
}

QString AutomationRowModel::switchTooltip() const
{
    return appText(m_brand.switchTooltipKey);
}

void AutomationRowModel::setAvailableWidth(double width)
{
    // qFuzzyCompare is relative and breaks down near zero. Adding 1 to both sides makes widths
    // such as 0 and 1e-13 count as equal, so no needless signal goes out.
    if (qFuzzyCompare(width + 1, m_width + 1))
        return;
    m_width = width;
    Q_EMIT changed();
}

void AutomationRowModel::setTextScale(double scale)
{
    if (qFuzzyCompare(scale, m_textScale))
        return;
    m_textScale = scale;
    Q_EMIT changed();
}

QString AutomationRowModel::guidance() const
{
    // Guidance belongs to manual mode, and a brand without a guidance key shows none there either.
    if (autoDownload() || m_brand.manualGuidanceKey.isEmpty())
        return {};
    return appText(m_brand.manualGuidanceKey);
}

P::InlineMode AutomationRowModel::inlineMode() const
{
    return P::inlineMode(CommandBarRules::isLargeText(m_textScale), m_width);
}

QString AutomationRowModel::mode() const
{
    switch (inlineMode()) {
    case P::InlineMode::largeText:
        return QStringLiteral("largeText");
    case P::InlineMode::compact:
        return QStringLiteral("compact");
    case P::InlineMode::wide:
        break;
    }
    return QStringLiteral("wide");
}

P::InlineWidths AutomationRowModel::controlWidths() const
{
    // The brand's flexible layout applies to wide mode alone; compact and large text use the
    // common width rules whatever the brand.
    const P::InlineMode mode = inlineMode();
    if (mode == P::InlineMode::wide && m_brand.flexOptionsRow)
        return P::flexInlineWidths(m_width);
    P::InlineTextWidths text;
    // Text is measured only where the widths depend on it.
    if (mode == P::InlineMode::largeText) {
        const auto measure = [this](const QString& label) { return singleLineTextWidth(label, 14, 600, m_textScale); };
        // The order is media, format, quality, location. In the other modes these widths keep
        // their defaults.
        text = {measure(media().label), measure(format().label), measure(quality().label), measure(locationLabel())};
    }
    return P::inlineWidths(mode, m_width, text);
}

AutomationRowWidths AutomationRowModel::widths() const
{
    const P::InlineWidths w = controlWidths();
    return {.media = w.media, .format = w.format, .quality = w.quality, .location = w.location, .advanced = w.advanced};
}

double AutomationRowModel::spacing() const
{
    return P::inlineGap(inlineMode(), m_brand.flexOptionsRow);
}

AutomationRowCaptions AutomationRowModel::captions() const
{
    // Captions are all or nothing: large text, a brand without them, or a failed fit check returns
    // the four empty.
    if (!m_brand.supportingLabels || CommandBarRules::isLargeText(m_textScale))
        return {};
    const P::InlineWidths w = controlWidths();
    const std::array<double, 4> rooms{w.media, w.format, w.quality, w.location};
    const std::array<QString, 4> texts{appText(QStringLiteral("libraryExplorer.type")),
                                       appText(QStringLiteral("home.formatLabel")),
                                       appText(QStringLiteral("home.qualityLabel")),
                                       appText(QStringLiteral("home.advancedDefaults.saveAt"))};
    const std::array<QString, 4> values{media().label, format().label, quality().label, locationLabel()};
    std::array<P::SupportingLabelEntry, 4> entries;
    // The index ties the arrays together: slot 2 pairs the quality control's width with its
    // reserve, caption and current value. A reordering in one array must be repeated in the
    // others.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = {rooms[i], P::kSupportingLabelReserve[i], singleLineTextWidth(texts[i], 14, 400, m_textScale),
                      singleLineTextWidth(values[i], 14, 500, m_textScale)};
    if (!P::supportingLabelsFit(entries))
        return {};
    return {.media = texts[0], .format = texts[1], .quality = texts[2], .location = texts[3]};
}

OptionSelect AutomationRowModel::media() const
{
    const bool audio = m_edits->controller()->state().currentConfig.audioOnly;
    const QString video = appText(QStringLiteral("configDialog.video"));
    const QString audioText = appText(QStringLiteral("configDialog.audio"));
    return valueList(audio ? QStringLiteral("audio") : QStringLiteral("video"), audio ? audioText : video,
                     {entry(QStringLiteral("video"), video), entry(QStringLiteral("audio"), audioText)});
}

OptionSelect AutomationRowModel::format() const
{
    const Translate tr = appTranslate();
    const auto& config = m_edits->controller()->state().currentConfig;
    QList<OptionChoice> options;
    for (const QString& value : P::formatValues(config))
        options.append(entry(value, P::formatLabel(value, tr)));
    const QString choice = P::formatChoice(config);
    return valueList(choice, P::formatLabel(choice, tr), options);
}

OptionSelect AutomationRowModel::quality() const
{
    const Translate tr = appTranslate();
    const auto& config = m_edits->controller()->state().currentConfig;
    QList<OptionChoice> options;
    // The keys offered here must be readable by chooseQuality: audio uses audioChoiceKey, video
    // the plain height, so 1080 is offered as "1080" and parsed back to 1080.
    if (config.audioOnly) {
        const AudioQualityChoice current = config.audioQualityChoice();
        for (const auto& choice : AudioQualityChoice::optionsIncluding(current))
            options.append(entry(P::audioChoiceKey(choice), P::audioQualityLabel(choice, tr)));
        return valueList(P::audioChoiceKey(current), P::audioQualityLabel(current, tr), options);
    }
    for (const int h : P::videoQualityValues(config.maxResolution))
        options.append(entry(QString::number(h), P::videoQualityLabel(h, tr)));
    return valueList(QString::number(config.maxResolution), P::videoQualityLabel(config.maxResolution, tr), options);
}

QString AutomationRowModel::effectiveSaveLocation() const
{
    const auto& config = m_edits->controller()->state().currentConfig;
    // Only an unset folder falls back to the download path; a folder set to an empty string is
    // returned as it is.
    return config.saveLocation.value_or(m_edits->settings().state().downloadPath);
}

QString AutomationRowModel::locationLabel() const
{
    // A folder set in the preset takes precedence over the library, so the library's label appears
    // only while saveLocation is unset.
    if (m_library && !m_edits->controller()->state().currentConfig.saveLocation)
        return m_library->label();
    return PresetDisplay::popoverSaveLocation(effectiveSaveLocation());
}

void AutomationRowModel::setLibraryDestination(std::shared_ptr<HeaderLibraryDestination> destination,
                                               std::shared_ptr<HeaderLibraryDialogs> dialogs)
{
    // Both ports are required together because pressLocation tests m_library alone before the
    // dialogs are used.
    requiredPort(destination, "AutomationRowModel", "HeaderLibraryDestination");
    requiredPort(dialogs, "AutomationRowModel", "HeaderLibraryDialogs");
    m_library = std::move(destination);
    m_libraryDialogs = std::move(dialogs);
    Q_EMIT changed();
}

void AutomationRowModel::setAutoDownload(bool on)
{
    // The switch shows automatic mode while the controller stores manual mode, so the value is
    // inverted, as in autoDownload().
    detach(m_edits->controller()->setManualMode(!on), this);
}

void AutomationRowModel::chooseMedia(const QString& value)
{
    const bool audio = value == QLatin1String("audio");
    // An empty value is no choice. Anything else that isn't "audio" counts as video, and picking
    // the current type writes nothing.
    if (value.isEmpty() || audio == m_edits->controller()->state().currentConfig.audioOnly)
        return;
    detach(m_edits->controller()->setMediaType(audio), this);
}

void AutomationRowModel::chooseFormat(const QString& value)
{
    const std::shared_ptr<ActivePresetController> controller = m_edits->controller();
    if (value.isEmpty() || value == P::formatChoice(controller->state().currentConfig))
        return;
    // Platform choices share the list with container formats and are told apart by prefix. One
    // that yields no target is dropped here instead of being stored as a container format.
    if (value.startsWith(P::kPlatformPrefix)) {
        if (const auto target = playbackTargetFromFormatChoice(value))
            detach(controller->setPlaybackTarget(*target), this);
        return;
    }
    detach(controller->setContainerFormat(value), this);
}

void AutomationRowModel::chooseQuality(const QString& value)
{
    const std::shared_ptr<ActivePresetController> controller = m_edits->controller();
    // This is a copy: the edit reaches the preset when the whole configuration is handed to
    // updateConfig.
    FormatPresetExtended config = controller->state().currentConfig;
    if (config.audioOnly) {
        const auto choice = P::audioChoiceFromKey(value);
        if (!choice || *choice == config.audioQualityChoice())
            return;
        detach(controller->updateConfig(config.copyWithAudioQuality(*choice)), this);
        return;
    }
    bool ok = false;
    const int height = value.toInt(&ok);
    // With 1080 set, "720" is stored, while "1080" and text that isn't a number change nothing.
    if (!ok || height == config.maxResolution)
        return;
    config.maxResolution = height;
    detach(controller->updateConfig(config), this);
}

void AutomationRowModel::pressLocation(QObject* view, const QRectF& anchor)
{
    if (m_library) {
        // A rectangle without a positive width and height is passed on as no anchor.
        detach(chooseLibraryLocation(view, anchor.isEmpty() ? std::nullopt : std::optional(anchor)), this);
        return;
    }
    detach(m_edits->editActiveDownloadLocation(view), this);
}

QCoro::Task<> AutomationRowModel::chooseLibraryLocation(QPointer<QObject> view, std::optional<QRectF> anchor)
{
    const Lifetime life(this);
    // Local copies keep these objects alive while the coroutine is suspended, even if
    // setLibraryDestination swaps the members meanwhile.
    const std::shared_ptr<HeaderLibraryDestination> library = m_library;
    const std::shared_ptr<HeaderLibraryDialogs> dialogs = m_libraryDialogs;
    const std::shared_ptr<PresetEditService> edits = m_edits;
    const std::optional<QString> ownFolder = edits->controller()->state().currentConfig.saveLocation;
    // With a folder of its own the preset isn't using the library, so no collection is given to
    // the dialog as current.
    const std::optional<QString> collectionId = ownFolder ? std::nullopt : library->collectionId();
    auto choosing = dialogs->choose(view, ownFolder.has_value(), collectionId, anchor);
    const std::optional<LibraryDestinationChoice> choice = co_await std::move(choosing);
    if (!life || !choice)
        co_return;
    std::exception_ptr failure;
    try {
        if (choice->type == LibraryDestinationChoiceType::computerFolder) {
            auto editing = edits->editActiveDownloadLocation(view);
            co_await std::move(editing);
            const std::optional<QString> now = edits->controller()->state().currentConfig.saveLocation;
            // The library choice is reset only if the edit left a different folder set. Closing
            // the editor without a change leaves both equal, and the collection stays.
            if (life && now && now != ownFolder) {
                auto committing = library->commit(std::nullopt);
                co_await std::move(committing);
            }
        } else {
            // The library is committed first: if that throws, the preset's own folder is not
            // cleared and stays in effect.
            auto committing = library->commit(choice->collectionId);
            co_await std::move(committing);
            auto clearing = clearConfigurationFolder();
            co_await std::move(clearing);
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure && life)
        dialogs->showError(failureText(failure));
}

QCoro::Task<> AutomationRowModel::clearConfigurationFolder()
{
    const std::shared_ptr<ActivePresetController> controller = m_edits->controller();
    FormatPresetExtended config = controller->state().currentConfig;
    // Unsetting the folder is what lets locationLabel() show the library again.
    config.saveLocation.reset();
    config.saveToVault = false;
    return controller->updateConfig(std::move(config));
}

void AutomationRowModel::pressAdvanced(QObject* view, const QString& urlText)
{
    const QString text = urlText.trimmed();
    // Text recognised as TikTok is announced by signal, and the advanced editor stays closed.
    if (PlatformDetector::detectPlatform(text) == VideoPlatform::tiktok) {
        Q_EMIT tiktokProfileRequested(text);
        return;
    }
    detach(m_edits->openAdvanced(view), this);
}

void AutomationRowModel::scheduleSaveLocationCheck()
{
    const QString location = effectiveSaveLocation();
    // Preset and settings signals also fire for unrelated changes; an unchanged location needs no
    // new probe.
    if (m_probedLocation == location)
        return;
    // Recorded before probing, because the result is accepted only if it still matches this
    // location.
    m_probedLocation = location;
    m_recheckTimer.reset();
    probeSaveLocation(location);
}

void AutomationRowModel::probeSaveLocation(const QString& location)
{
    const Lifetime life(this);
    auto apply = [this, life, location](bool exists) {
        // A probe may finish after the model is gone or the location has moved on; such a late
        // answer must not alter the current state.
        if (!life || m_probedLocation != location)
            return;
        if (exists) {
            m_recheckTimer.reset();
        } else if (!m_recheckTimer) {
            // One timer serves a whole missing spell: further misses find it set, and the first
            // hit drops it.
            m_recheckTimer = m_timers->periodic(kRecheckInterval, [this, life, location] {
                if (life)
                    probeSaveLocation(location);
            });
        }
        // Listeners hear only of a flip. A folder missing for three probes and then back gives two
        // signals, not four.
        if (m_missing != !exists) {
            m_missing = !exists;
            Q_EMIT changed();
        }
    };
    // A blank location has nothing to probe and is treated as existing, which also ends any
    // recheck.
    if (location.trimmed().isEmpty()) {
        apply(true);
        return;
    }
    // A failed check leaves the state and the timer as they are.
    probeFolder(m_folderExists, location, std::move(apply), this);
}

} // namespace korvel
