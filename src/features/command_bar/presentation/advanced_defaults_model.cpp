/*
 * Drives a dialog that edits a download configuration live: setters send their changes to the
 * preset controller, whose state change makes the views read the form, alerts and summary again.
 * The model holds no edited copy, only the configuration and active preset it opened with, to go
 * back to unless done() was called. Folder and language choices are coroutines that check after
 * their wait whether the dialog is still there. The save folder is probed with a callback, and
 * just the answer for the latest path counts. show() ties this together and may use a temporary
 * controller instead of the application's.
 */
#include "features/command_bar/presentation/advanced_defaults_model.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_service.h"
#include "core/platform/desktop_location.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/command_bar/domain/advanced_defaults_rules.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/folder_probe.h"
#include "features/command_bar/presentation/language_picker_model.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"

#include <QFileInfo>

namespace korvel {
namespace A = AdvancedDefaultsRules;

namespace {

OptionChoice option(const QString& value, const QString& label, const QString& icon = {})
{
    return {.value = value, .label = label, .icon = icon};
}

OptionSelect select(const QString& value, const QList<OptionChoice>& options, bool enabled = true, bool visible = true)
{
    return {.value = value, .options = options, .enabled = enabled, .visible = visible};
}

OptionToggle toggle(bool value, bool enabled)
{
    return {.value = value, .enabled = enabled};
}

// A choice that is no playback target, such as "mp4", finds no entry and gets an empty icon name.
QString targetIcon(const QString& choice)
{
    static const QHash<QString, QString> icons{{QStringLiteral("platform:windows"), QStringLiteral("window")},
                                               {QStringLiteral("platform:macos"), QStringLiteral("laptop")},
                                               {QStringLiteral("platform:ios"), QStringLiteral("phone")},
                                               {QStringLiteral("platform:android"), QStringLiteral("android")}};
    return icons.value(choice);
}

// The options keep the order of the array. Their values are the toString names that setFallback
// turns back into enum values, so both directions must agree.
template <class E, size_t N>
OptionSelect fallbackSelect(E current, const std::array<E, N>& values, const Translate& tr)
{
    QList<OptionChoice> options;
    for (const E v : values)
        options.append(option(toString(v), A::fallbackLabel(v, tr)));
    return select(toString(current), options);
}

// Without a translation service the language names fall back to English.
QString interfaceLocale()
{
    const auto service = AppLocalizations::service();
    return service ? service->currentLanguage() : QStringLiteral("en");
}

} // namespace

// Neither controller nor settings may be null, as both are dereferenced during construction. The
// opening state is read through m_controller, so that member must be declared before
// m_openingConfig and m_openingActiveId: members are initialised in the order of their
// declaration, not of this list. An empty folderExists selects folderExistsOnWorker.
AdvancedDefaultsModel::AdvancedDefaultsModel(std::shared_ptr<ActivePresetController> controller,
                                             std::shared_ptr<SettingsNotifier> settings, bool ffmpegAvailable,
                                             std::optional<QString> desktopPath, FolderExists folderExists,
                                             FolderPick pickFolder, QObject* parent)
    : DialogModel(parent),
      m_controller(std::move(controller)),
      m_settings(std::move(settings)),
      m_ffmpeg(ffmpegAvailable),
      m_desktop(std::move(desktopPath)),
      m_folderExists(folderExists ? std::move(folderExists) : FolderExists(folderExistsOnWorker)),
      m_folderPick(std::move(pickFolder)),
      m_openingConfig(m_controller->state().currentConfig),
      m_openingActiveId(m_controller->state().activePresetId),
      m_languages(m_catalogue, appTranslate())
{
    // A new configuration may bring another save folder, for instance after a preset switch, so
    // the check is scheduled before the views are told.
    connect(m_controller.get(), &StateNotifierBase::stateChanged, this, [this] {
        scheduleLocationCheck();
        Q_EMIT changed();
    });
    // The settings matter as well: the form falls back to them for values the configuration leaves
    // open, and the effective save folder is worked out from both.
    connect(m_settings.get(), &StateNotifierBase::stateChanged, this, [this] {
        scheduleLocationCheck();
        Q_EMIT changed();
    });
    // Any end of the dialog other than done() counts as a cancel and takes the live edits back.
    connect(this, &DialogModel::finished, this, [this] {
        if (!m_committed)
            revertToOpening();
    });
    // The folder the dialog opens with needs a check too, and no state change announces it.
    scheduleLocationCheck();
}

AdvancedDefaultsModel::~AdvancedDefaultsModel() = default;

// The reference points into the controller's state. Code that waits, such as chooseLocation and
// pickLanguage, takes a copy first, because the state may change meanwhile.
const FormatPresetExtended& AdvancedDefaultsModel::current() const
{
    return m_controller->state().currentConfig;
}

const SettingsState& AdvancedDefaultsModel::settingsState() const
{
    return m_settings->state();
}

// The list is brought up to the interface language on each access, so callers go through here
// rather than use m_languages directly.
LanguageList& AdvancedDefaultsModel::languages()
{
    m_languages.ensure(interfaceLocale());
    return m_languages;
}

// Builds the whole form anew from the configuration, the settings and the ffmpeg flag. Option
// values are the texts that the setters parse back, so a changed value here needs the same change
// there.
AdvancedDefaultsForm AdvancedDefaultsModel::form() const
{
    const FormatPresetExtended& c = current();
    const SettingsState& s = settingsState();
    const Translate tr = appTranslate();
    // languages() may refill the list and is therefore not const, while reading the form is; the
    // cast bridges the two.
    auto& languageList = const_cast<AdvancedDefaultsModel*>(this)->languages();
    const auto languageText = [&languageList](const QString& code) { return languageList.label(code); };

    QList<OptionChoice> formats;
    for (const QString& choice : A::formatOptions(c.audioOnly))
        formats.append(option(choice, A::formatChoiceLabel(choice, tr), targetIcon(choice)));

    QList<OptionChoice> qualities;
    QString quality;
    // The value is an audio key or a height as text, for example "1080"; setQuality decides by the
    // same audioOnly flag which of the two it parses.
    if (c.audioOnly) {
        for (const auto& choice : AudioQualityChoice::optionsIncluding(c.audioQualityChoice()))
            qualities.append(option(PresetOptionRules::audioChoiceKey(choice), A::audioQualityLabel(choice, tr)));
        quality = PresetOptionRules::audioChoiceKey(c.audioQualityChoice());
    } else {
        for (const int h : PresetOptionRules::videoQualityValues(c.maxResolution))
            qualities.append(option(QString::number(h), A::videoQualityLabel(h, tr)));
        quality = QString::number(c.maxResolution);
    }

    // The current choice goes into locationOptions, so the list can depend on where the
    // configuration saves now.
    const QString location = A::locationChoice(c, s, m_desktop);
    QList<OptionChoice> locations;
    for (const QString& o : A::locationOptions(location))
        locations.append(option(o, A::locationLabel(o, c, tr)));

    QList<OptionChoice> videoCodecs;
    for (const QString& codec : A::videoCodecsFor(c))
        videoCodecs.append(option(codec, A::videoCodecLabel(codec, tr)));
    QList<OptionChoice> audioCodecs;
    QString audioCodec;
    // For audio the format settles the codec, so the list has this one entry and the select is
    // disabled below.
    if (c.audioOnly) {
        audioCodec = A::normalizedFormat(c);
        audioCodecs.append(option(audioCodec, A::fixedAudioCodecLabel(audioCodec, tr)));
    } else {
        for (const QString& codec : A::audioCodecsFor(c))
            audioCodecs.append(option(codec, A::audioCodecLabel(codec, tr)));
        audioCodec = A::shownAudioCodec(c);
    }
    QList<OptionChoice> fpsOptions;
    for (const char* fps : {"auto", "prefer60", "prefer30"})
        fpsOptions.append(option(QString::fromLatin1(fps), A::fpsLabel(QString::fromLatin1(fps), tr)));

    const bool subtitles = A::subtitlesOn(c, s);
    // The configuration's own format comes first, then that of the settings. Anything but the
    // three offered formats shows as srt, so the select has a matching row; the stored value is
    // not touched.
    const QString shownSubtitleFormat = [&] {
        const QString f = c.subtitlesFormat.value_or(s.subtitlesFormat);
        return QStringList{QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass")}.contains(f)
                   ? f
                   : QStringLiteral("srt");
    }();
    QList<OptionChoice> subtitleFormats;
    for (const char* f : {"srt", "vtt", "ass"})
        subtitleFormats.append(option(QString::fromLatin1(f), QString::fromLatin1(f).toUpper()));
    // The values are the texts "false" and "true" because options carry strings; setSubtitleSource
    // compares with "true".
    const QList<OptionChoice> subtitleSources{
        option(QStringLiteral("false"), A::text(tr, QStringLiteral("configDialog.subtitleOriginal"))),
        option(QStringLiteral("true"), A::text(tr, QStringLiteral("configDialog.autoGeneratedCaptions")))};
    // A preferred language reads as its name, a dot and the text for "if available". Under any
    // other policy the stored code is ignored and the default text shows.
    const auto languageField = [&](LanguagePreferencePolicy policy, const QString& code, const QString& defaultKey,
                                   bool enabled) {
        const QString text = policy == LanguagePreferencePolicy::preferredIfAvailable
                                 ? languageText(code) + QStringLiteral(" \u00B7 ") + A::text(tr, QStringLiteral("ifAvailable"))
                                 : A::text(tr, defaultKey);
        return OptionLanguage{.text = text, .enabled = enabled};
    };
    // Without ffmpeg a switch that is off is locked, but one that is on stays enabled so that it
    // can still be turned off. An unset own value follows the setting.
    const auto embed = [&](const std::optional<bool>& own, bool setting) {
        const bool value = own.value_or(setting);
        return toggle(value, m_ffmpeg || value);
    };
    const bool preferredSubtitles = c.subtitleLanguagePolicy == LanguagePreferencePolicy::preferredIfAvailable;

    // An unknown stored preference shows as auto, for the same reason as with the subtitle format.
    const QString fps = c.fpsPreference == QLatin1String("prefer60") || c.fpsPreference == QLatin1String("prefer30")
                            ? c.fpsPreference
                            : QStringLiteral("auto");
    // The fields must stay in the order in which AdvancedDefaultsForm declares them, as designated
    // initialisers require. Audio hides the video codec and frame rate, while the audio codec
    // stays visible but locked. The subtitle source shows only with subtitles on and a preferred
    // language, since it qualifies that language.
    return {
        .audioOnly = c.audioOnly,
        .manualMode = m_controller->state().useManualMode,
        .format = select(A::formatChoice(c), formats),
        .quality = select(quality, qualities),
        .location = select(location, locations),
        .videoCodec = select(A::shownVideoCodec(c), videoCodecs, true, !c.audioOnly),
        .audioCodec = select(audioCodec, audioCodecs, !c.audioOnly),
        .audioCodecLabel =
            A::text(tr, c.audioOnly ? QStringLiteral("outputCodec") : QStringLiteral("preferredAudioCodec")),
        .fps = select(fps, fpsOptions, true, !c.audioOnly),
        .audioLanguage =
            languageField(c.audioLanguagePolicy, c.preferredAudioLanguage, QStringLiteral("useDefault"), true),
        .subtitlesEnabled = toggle(subtitles, !c.audioOnly),
        .subtitleLanguage = languageField(c.subtitleLanguagePolicy, c.preferredSubtitleLanguage,
                                          QStringLiteral("useDefault"), subtitles),
        .subtitleSource = select(c.preferredSubtitleIsAutoGenerated ? QStringLiteral("true") : QStringLiteral("false"),
                                 subtitleSources, true, subtitles && preferredSubtitles),
        .subtitleFormat = select(shownSubtitleFormat, subtitleFormats, subtitles),
        .includeAutoSubtitles = toggle(c.includeAutoSubtitles.value_or(s.includeAutoSubs), subtitles),
        .embedThumbnail = embed(c.embedThumbnail, s.embedThumbnail),
        .embedMetadata = embed(c.embedMetadata, s.embedMetadata),
        .embedChapters = embed(c.embedChapters, s.embedChapters),
        .qualityFallback = fallbackSelect(
            c.fallbackBehavior,
            std::array{FormatPresetFallback::nearest, FormatPresetFallback::higher, FormatPresetFallback::block}, tr),
        .audioFallback = fallbackSelect(
            c.audioTrackFallback,
            std::array{AudioTrackFallback::original, AudioTrackFallback::any, AudioTrackFallback::block}, tr),
        .subtitleFallback = fallbackSelect(c.subtitleTrackFallback,
                                           std::array{SubtitleTrackFallback::skip, SubtitleTrackFallback::automatic,
                                                      SubtitleTrackFallback::block},
                                           tr),
        .conversionFallback = fallbackSelect(
            c.conversionFallback, std::array{ConversionFallback::compatible, ConversionFallback::block}, tr),
    };
}

// The conditions are independent, so several alerts can stand at once. The ids are fixed names and
// the texts are translated on each call.
QList<AdvancedDefaultsAlert> AdvancedDefaultsModel::alerts() const
{
    const FormatPresetExtended& c = current();
    const Translate tr = appTranslate();
    QList<AdvancedDefaultsAlert> out;
    const auto alert = [&out](const QString& id, const QString& text) {
        out.append(AdvancedDefaultsAlert{id, text});
    };
    if (A::requiresConversion(c)) {
        // With ffmpeg the alert announces the conversion and fills {format}, "mov" becoming "MOV";
        // without it the alert says that conversion is unavailable.
        alert(QStringLiteral("advanced-defaults-conversion-alert"),
              m_ffmpeg ? A::text(tr, QStringLiteral("conversionRequired"))
                             .replace(QStringLiteral("{format}"), A::normalizedFormat(c).toUpper())
                       : A::text(tr, QStringLiteral("conversionUnavailable")));
    }
    if (c.audioOnly && !m_ffmpeg)
        alert(QStringLiteral("advanced-defaults-audio-conversion-alert"), A::text(tr, QStringLiteral("conversionUnavailable")));
    // This reflects the last finished folder check, so while a new path is being probed the
    // earlier result still stands.
    if (m_locationMissing)
        alert(QStringLiteral("advanced-defaults-location-missing-alert"), A::text(tr, QStringLiteral("saveLocationMissing")));
    return out;
}

// Shortens the same state that form() shows to one line per topic. Subtitles that are off read as
// the text for none, whatever language is still stored.
QList<AdvancedDefaultsSummaryLine> AdvancedDefaultsModel::summary() const
{
    const FormatPresetExtended& c = current();
    const SettingsState& s = settingsState();
    const Translate tr = appTranslate();
    auto& languageList = const_cast<AdvancedDefaultsModel*>(this)->languages();
    const A::LanguageLabel language = [&languageList](const QString& code) { return languageList.label(code); };
    const auto row = [&tr](const QString& icon, const QString& label, const QString& value) {
        return AdvancedDefaultsSummaryLine{icon, A::text(tr, label), value};
    };
    return {row(QStringLiteral("video_file"), QStringLiteral("output"), A::outputSummary(c, tr)),
            row(QStringLiteral("chip"), QStringLiteral("codec"), A::codecSummary(c, tr)),
            row(QStringLiteral("captions"), QStringLiteral("subtitles"),
                A::subtitlesOn(c, s) ? A::subtitleSummary(c, language, tr) : A::text(tr, QStringLiteral("none"))),
            row(QStringLiteral("language"), QStringLiteral("audio"), A::audioSummary(c, language, tr)),
            row(QStringLiteral("folder"), QStringLiteral("saveAt"), A::locationSummary(c, s, m_desktop, tr)),
            row(QStringLiteral("bolt"), QStringLiteral("downloadMethod"),
                A::text(tr, m_controller->state().useManualMode ? QStringLiteral("askEachTime")
                                                                : QStringLiteral("automaticDownload")))};
}

// Setters edit a copy of the whole configuration and the controller gets the result, so fields
// they do not touch keep their values. change runs before update returns, which is why callers may
// capture their arguments by reference; it must not be stored for later.
void AdvancedDefaultsModel::update(const std::function<void(FormatPresetExtended&)>& change)
{
    FormatPresetExtended next = m_controller->state().currentConfig;
    change(next);
    detach(m_controller->updateConfig(std::move(next)), this);
}

void AdvancedDefaultsModel::setMediaType(bool audioOnly)
{
    if (audioOnly != current().audioOnly)
        detach(m_controller->setMediaType(audioOnly), this);
}

// The comparison uses the same text as the form, so choosing the shown row again does nothing. A
// prefixed choice such as "platform:ios" goes to the playback target and other text to the
// container.
void AdvancedDefaultsModel::setFormat(const QString& choice)
{
    if (choice.isEmpty() || choice == A::formatChoice(current()))
        return;
    if (const auto target = playbackTargetFromFormatChoice(choice))
        detach(m_controller->setPlaybackTarget(*target), this);
    else
        detach(m_controller->setContainerFormat(choice), this);
}

void AdvancedDefaultsModel::setQuality(const QString& value)
{
    // value means different things in the two modes: an audio key that is split into intent and
    // bitrate, or a plain height. Text that does not parse is dropped without a change.
    if (current().audioOnly) {
        const auto choice = PresetOptionRules::audioChoiceFromKey(value);
        if (!choice || *choice == current().audioQualityChoice())
            return;
        // copyWithAudioQuality takes the choice as a whole, so intent and bitrate change together.
        update([&](FormatPresetExtended& c) { c = c.copyWithAudioQuality(*choice); });
        return;
    }
    bool ok = false;
    const int height = value.toInt(&ok);
    if (!ok || height == current().maxResolution)
        return;
    update([height](FormatPresetExtended& c) { c.maxResolution = height; });
}

// Compared with the shown codec, not the stored one: if the two differ, picking the row already on
// display writes nothing.
void AdvancedDefaultsModel::setVideoCodec(const QString& codec)
{
    if (codec != A::shownVideoCodec(current()))
        update([&codec](FormatPresetExtended& c) { c.videoCodec = codec; });
}

void AdvancedDefaultsModel::setAudioCodec(const QString& codec)
{
    // An audio-only configuration has its codec fixed by the format, so a choice is ignored there.
    if (!current().audioOnly && codec != A::shownAudioCodec(current()))
        update([&codec](FormatPresetExtended& c) { c.audioCodec = codec; });
}

void AdvancedDefaultsModel::setFps(const QString& fps)
{
    // Here the stored value is compared. If it is one that form() shows as auto, choosing auto
    // still writes and replaces it.
    if (fps != current().fpsPreference)
        update([&fps](FormatPresetExtended& c) { c.fpsPreference = fps; });
}

void AdvancedDefaultsModel::setSubtitlesEnabled(bool on)
{
    // The toggle is disabled for audio in form(), and the same rule is kept here.
    if (!current().audioOnly)
        update([on](FormatPresetExtended& c) { c.subtitlesEnabled = on; });
}

void AdvancedDefaultsModel::setSubtitleSource(const QString& autoGenerated)
{
    const bool value = autoGenerated == QLatin1String("true");
    if (value != current().preferredSubtitleIsAutoGenerated)
        update([value](FormatPresetExtended& c) { c.preferredSubtitleIsAutoGenerated = value; });
}

// Written without a comparison, because the shown value may come from the settings. After this
// call the configuration has its own format and no longer follows them.
void AdvancedDefaultsModel::setSubtitleFormat(const QString& format)
{
    update([&format](FormatPresetExtended& c) { c.subtitlesFormat = format; });
}

// As with the subtitle format, a switch once set becomes the configuration's own value, even if it
// equals the setting. An unknown name leaves the copy as it was.
void AdvancedDefaultsModel::setSwitch(const QString& name, bool on)
{
    update([&](FormatPresetExtended& c) {
        if (name == QLatin1String("includeAutoSubtitles"))
            c.includeAutoSubtitles = on;
        else if (name == QLatin1String("embedThumbnail"))
            c.embedThumbnail = on;
        else if (name == QLatin1String("embedMetadata"))
            c.embedMetadata = on;
        else if (name == QLatin1String("embedChapters"))
            c.embedChapters = on;
    });
}

// kind selects which of the four fallbacks value is parsed for, so the same text can be valid for
// one kind and foreign to another. An unknown kind changes no field.
void AdvancedDefaultsModel::setFallback(const QString& kind, const QString& value)
{
    update([&](FormatPresetExtended& c) {
        if (kind == QLatin1String("quality"))
            c.fallbackBehavior = formatPresetFallbackFromString(value);
        else if (kind == QLatin1String("audio"))
            c.audioTrackFallback = audioTrackFallbackFromString(value);
        else if (kind == QLatin1String("subtitle"))
            c.subtitleTrackFallback = subtitleTrackFallbackFromString(value);
        else if (kind == QLatin1String("conversion"))
            c.conversionFallback = conversionFallbackFromString(value);
    });
}

void AdvancedDefaultsModel::setLocation(const QString& option)
{
    detach(chooseLocation(option), this);
}

// option is taken by value, since a reference could dangle once the coroutine waits. Each branch
// only finds a folder; an unknown option, a missing desktop path or a cancelled pick leaves none
// and ends without a change.
QCoro::Task<> AdvancedDefaultsModel::chooseLocation(QString option)
{
    const Lifetime life(this);
    // Copies, because the controller and the settings can move on while the folder picker is open.
    const FormatPresetExtended c = current();
    const SettingsState s = settingsState();
    std::optional<QString> folder;
    if (option == QLatin1String("downloads")) {
        folder = s.downloadPath;
    } else if (option == QLatin1String("desktop")) {
        folder = m_desktop;
    } else if (option == QLatin1String("previous")) {
        // Falls back to the download path when the configuration has no folder of its own.
        folder = c.saveLocation.value_or(s.downloadPath);
    } else if (option == QLatin1String("choose")) {
        std::optional<QString> start = c.saveLocation.value_or(s.downloadPath);
        // The picker starts only in a folder that exists; a blank or vanished path is passed on as
        // no start folder.
        if (start->trimmed().isEmpty() || !QFileInfo(*start).isDir())
            start.reset();
        auto pick = m_folderPick(start);
        folder = co_await std::move(pick);
        // The model may be gone after the wait, so life is tested before any member is touched;
        // isFinished() itself needs a living model. A folder picked after the dialog ended is
        // dropped.
        if (!life || isFinished())
            co_return;
        // Done for a cancelled pick too: the configuration then stays the same and no state change
        // would make the views drop "choose" and read the actual location again.
        ++m_locationGeneration;
        Q_EMIT changed();
    }
    if (!folder || folder->trimmed().isEmpty())
        co_return;
    applySaveLocation(*folder);
}

// Choosing a folder also turns saveToVault off, in the same update, so no state in between has the
// new folder with the vault still on.
void AdvancedDefaultsModel::applySaveLocation(const QString& folder)
{
    update([&folder](FormatPresetExtended& next) {
        next.saveLocation = folder;
        next.saveToVault = false;
    });
    // The next check runs even when the path did not change.
    m_scheduledLocation.reset();
    // If the new configuration reaches the state only later, the state change handler schedules
    // another check for its path.
    scheduleLocationCheck();
}

void AdvancedDefaultsModel::scheduleLocationCheck()
{
    const QString path = A::effectiveSaveLocation(current(), settingsState());
    // State changes are frequent and most concern other fields, so the folder is probed again only
    // when its path differs from the last one scheduled.
    if (m_scheduledLocation == path)
        return;
    // Set before the probe starts, because its callback compares with this value.
    m_scheduledLocation = path;
    // A blank path has nothing to probe and is not reported as missing. An alert left from the
    // previous path is taken back at once.
    if (path.trimmed().isEmpty()) {
        if (m_locationMissing) {
            m_locationMissing = false;
            Q_EMIT changed();
        }
        return;
    }
    const Lifetime life(this);
    auto check = [this, life, path](bool exists) {
        // An answer can come late: if the path went from A to B while A was being probed, the
        // answer for A no longer matches and is ignored. As above, life must be tested first.
        if (!life || isFinished() || m_scheduledLocation != path)
            return;
        // The two flags are opposites. With exists false and no alert yet, false differs from
        // true, so the alert is set and the views are told; a repeated answer stays silent.
        if (m_locationMissing != !exists) {
            m_locationMissing = !exists;
            Q_EMIT changed();
        }
    };
    probeFolder(m_folderExists, path, std::move(check), this);
}

void AdvancedDefaultsModel::chooseLanguage(const QString& kind)
{
    detach(pickLanguage(kind), this);
}

// Serves both audio and subtitles; a kind other than "audio" is treated as subtitles. kind is held
// by value across the wait.
QCoro::Task<> AdvancedDefaultsModel::pickLanguage(QString kind)
{
    const Lifetime life(this);
    const FormatPresetExtended c = current();
    const bool audio = kind == QLatin1String("audio");
    const LanguagePreferencePolicy policy = audio ? c.audioLanguagePolicy : c.subtitleLanguagePolicy;
    const QString preferred = audio ? c.preferredAudioLanguage : c.preferredSubtitleLanguage;
    const QString title = appText(A::keyOf(audio ? QStringLiteral("preferredAudioTrack") : QStringLiteral("languagePolicy")));
    const QString defaultText = appText(A::keyOf(QStringLiteral("useDefault")));
    // An empty code stands for the default row, both here and in the answer, so a language stored
    // under another policy is not marked as current.
    const QString currentCode = policy == LanguagePreferencePolicy::preferredIfAvailable ? preferred : QString();
    auto pick = LanguagePickerModel::pick(m_view, title, &languages(), currentCode, defaultText);
    const std::optional<QString> answer = co_await std::move(pick);
    // No answer means that the picker closed without a choice, which differs from an empty answer,
    // the choice of the default.
    if (!life || isFinished() || !answer)
        co_return;
    applyLanguage(kind, *answer);
}

void AdvancedDefaultsModel::applyLanguage(const QString& kind, const QString& code)
{
    // Read afresh rather than taken from pickLanguage, as the configuration may have changed while
    // the picker was open.
    const FormatPresetExtended& c = current();
    const bool audio = kind == QLatin1String("audio");
    const LanguagePreferencePolicy policy = audio ? c.audioLanguagePolicy : c.subtitleLanguagePolicy;
    const QString preferred = audio ? c.preferredAudioLanguage : c.preferredSubtitleLanguage;
    if (code.isEmpty()) {
        if (policy == LanguagePreferencePolicy::sourceDefault)
            return;
        // Only the policy changes. The preferred language stays stored, unused until the policy
        // asks for it again.
        update([audio](FormatPresetExtended& next) {
            (audio ? next.audioLanguagePolicy : next.subtitleLanguagePolicy) = LanguagePreferencePolicy::sourceDefault;
        });
        return;
    }
    // Both must match: the same code under another policy is still a change, because the language
    // was not in effect.
    if (policy == LanguagePreferencePolicy::preferredIfAvailable && code == preferred)
        return;
    // Policy and code go in one update, so the new policy is not paired with the old language in
    // between.
    update([audio, &code](FormatPresetExtended& next) {
        if (audio) {
            next.audioLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
            next.preferredAudioLanguage = code;
        } else {
            next.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
            next.preferredSubtitleLanguage = code;
        }
    });
}

void AdvancedDefaultsModel::done()
{
    // Must come before finish(), since the finished handler reads the flag and would otherwise
    // revert the edits.
    m_committed = true;
    finish();
}

void AdvancedDefaultsModel::revertToOpening()
{
    // If another preset became active while the dialog was open, the opening configuration belongs
    // to the earlier one and would overwrite the new preset's values.
    if (m_controller->state().activePresetId != m_openingActiveId)
        return;
    m_controller->clearMediaTypeSnapshots();
    // The controller is the context here, not this model, whose dialog is already over and which
    // show() is about to release.
    detach(m_controller->updateConfig(m_openingConfig), m_controller.get());
}

// With initialConfig the edits go to a temporary controller and the application's is only asked
// for its manual mode; the caller gets the result and decides what becomes of it. Without it they
// apply to the application's controller as they are made. A dialog closed without done() returns
// no configuration.
QCoro::Task<std::optional<FormatPresetExtended>>
AdvancedDefaultsModel::show(QPointer<QObject> context, std::shared_ptr<ActivePresetController> appController,
                            std::shared_ptr<SettingsNotifier> settings, bool ffmpegAvailable, FolderPick pickFolder,
                            std::optional<FormatPresetExtended> initialConfig)
{
    std::shared_ptr<ActivePresetController> controller = appController;
    if (initialConfig) {
        controller = ActivePresetController::transient(*initialConfig, appController->state().useManualMode);
    }
    // The empty braces leave folderExists unset, so the constructor puts in its default check.
    DialogModelPtr<AdvancedDefaultsModel> model(
        new AdvancedDefaultsModel(controller, std::move(settings), ffmpegAvailable, desktopLocation(), {},
                                  std::move(pickFolder)));
    model->setContext(context);
    // runDialog gets a bare pointer; the model is owned by this coroutine and lives until the wait
    // below is over.
    auto showing = runDialog(context, QStringLiteral("AdvancedDefaultsDialog.qml"), model.get());
    co_await std::move(showing);
    if (!model->committed())
        co_return std::nullopt;
    // The result is a copy, as current() refers to the controller's state, which a temporary
    // controller takes with it.
    co_return model->current();
}

} // namespace korvel
