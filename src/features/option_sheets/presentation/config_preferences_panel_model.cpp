/*
 * Turns the state of the advanced options panel into lists, indexes and texts for QML, and turns
 * the user's choices back into state changes. The getters keep no copies: each works from m_state
 * when read, and the changed signal tells QML to read again. The choose and toggle methods receive
 * row numbers, so they rebuild the same list the getter gave and ignore a number outside it. A
 * list and its matching index or choose method must therefore keep the same order.
 */
#include "features/option_sheets/presentation/config_preferences_panel_model.h"

#include "features/option_sheets/domain/preferences_panel_rules.h"

#include <algorithm>

namespace korvel {

using namespace PreferencesPanelRules;

namespace {

// The one source of order for subtitleFormats, subtitleFormatIndex and chooseSubtitleFormat. Built
// on first use and then shared.
const QStringList& formats() {
    static const QStringList list{QStringLiteral("srt"), QStringLiteral("vtt"), QStringLiteral("ass")};
    return list;
}

// Pairs each value's string form with its translated label, keeping the order of the input so that
// row numbers still match it.
template <typename Enum>
QList<ConfigChoice> entries(const QList<Enum>& values, const std::function<QString(const QString&)>& tr) {
    QList<ConfigChoice> list;
    for (Enum value : values)
        list.append({toString(value), tr(translationKey(value))});
    return list;
}

} // namespace

// The state gets two callbacks: onChanged belongs to the host, the lambda redraws this model. The
// lambda holds this, which is fine because m_state is a member and dies with the model.
ConfigPreferencesPanelModel::ConfigPreferencesPanelModel(ConfigPreferencesPanelInputs inputs,
                                                         ConfigPreferencesPanelState::Changed onChanged, Text tr,
                                                         QObject* parent)
    : QObject(parent), m_tr(std::move(tr)),
      m_state(std::move(inputs), std::move(onChanged), [this] { Q_EMIT changed(); }) {}

// The signal follows the rebuild, so QML reads the new inputs and not the old ones.
void ConfigPreferencesPanelModel::setInputs(ConfigPreferencesPanelInputs inputs) {
    m_state.rebuild(std::move(inputs));
    Q_EMIT changed();
}

// An unknown duration counts as 0, which makes showSlider false.
qint64 ConfigPreferencesPanelModel::durationSeconds() const {
    return m_state.inputs().videoInfo.duration.value_or(std::chrono::seconds(0)).count();
}

QList<ConfigChoice> ConfigPreferencesPanelModel::audioTracks() const {
    QList<ConfigChoice> list;
    for (const AudioTrack& track : m_state.inputs().videoInfo.availableAudioTracks) {
        const QString name = track.displayName();
        list.append({track.code, track.isOriginal ? text(QStringLiteral("configDialog.audioLanguageOriginal"),
                                                         {{QStringLiteral("lang"), name}})
                                                  : name});
    }
    return list;
}

// With tracks en and de, the language de gives 1, and a language not in the list gives 0, the
// first row. Only an empty list gives -1.
int ConfigPreferencesPanelModel::audioTrackIndex() const {
    const QList<AudioTrack>& tracks = m_state.inputs().videoInfo.availableAudioTracks;
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].code == m_state.audioLanguage())
            return i;
    return tracks.isEmpty() ? -1 : 0;
}

QString ConfigPreferencesPanelModel::audioHint() const {
    const int index = audioTrackIndex();
    // Any other index is a valid row, so the lookup below needs no further check.
    if (index < 0)
        return {};
    return text(m_state.inputs().videoInfo.availableAudioTracks[index].isOriginal
                    ? QStringLiteral("configDialog.audioLanguageHintOriginal")
                    : QStringLiteral("configDialog.audioLanguageHintDubbed"));
}

double ConfigPreferencesPanelModel::sliderStep() const {
    const qint64 whole = durationSeconds();
    // The clamp limits the number of steps and keeps the divisor from being 0. A length of 3600
    // seconds gives 3600 / 3600 = 1 second per step; 36000 seconds gives 36000 / 10000 = 3.6; 0
    // gives 0 / 1 = 0.
    return double(whole) / double(std::clamp<qint64>(whole, 1, 10000));
}

// The selected part is end minus start: a range from 90 to 150 seconds is shown as the timestamp
// for 60 seconds, beside the full length.
QString ConfigPreferencesPanelModel::selectedLengthText() const {
    return text(QStringLiteral("configDialog.sectionSelected"),
                {{QStringLiteral("duration"), formatTimestamp(m_state.rangeEnd() - m_state.rangeStart())},
                 {QStringLiteral("total"), formatTimestamp(std::chrono::seconds(durationSeconds()))}});
}

QStringList ConfigPreferencesPanelModel::chapters() const {
    QStringList titles;
    for (const ChapterInfo& chapter : m_state.inputs().videoInfo.chapters)
        titles.append(chapter.title);
    return titles;
}

// Audio downloads have no format section, even when the host asks for one; showSubtitles follows
// the same rule.
bool ConfigPreferencesPanelModel::showFormat() const {
    return m_state.inputs().fileType != DownloadFileType::audio && m_state.inputs().showFormatSection;
}

bool ConfigPreferencesPanelModel::showSubtitles() const {
    return m_state.inputs().showSubtitlesSection && m_state.inputs().fileType != DownloadFileType::audio;
}

QList<ConfigChoice> ConfigPreferencesPanelModel::videoCodecs() const {
    return entries(videoCodecsFor(m_state.containerFormat()), [this](const QString& key) { return text(key); });
}

// Looks in the list for the current container, the same one videoCodecs shows. It is -1 when the
// chosen codec is not offered for that container.
int ConfigPreferencesPanelModel::videoCodecIndex() const {
    return int(videoCodecsFor(m_state.containerFormat()).indexOf(m_state.videoCodec()));
}

QList<ConfigChoice> ConfigPreferencesPanelModel::audioCodecs() const {
    return entries(audioCodecsFor(m_state.containerFormat()), [this](const QString& key) { return text(key); });
}

int ConfigPreferencesPanelModel::audioCodecIndex() const {
    return int(audioCodecsFor(m_state.containerFormat()).indexOf(m_state.audioCodec()));
}

// The order must follow the numeric values of FpsPreference, because frameRateIndex and
// chooseFrameRate cast directly between row and enum.
QList<ConfigChoice> ConfigPreferencesPanelModel::frameRates() const {
    return entries(QList<FpsPreference>{FpsPreference::auto_, FpsPreference::prefer60, FpsPreference::prefer30},
                   [this](const QString& key) { return text(key); });
}

QList<ConfigPreferencesPanelModel::Group> ConfigPreferencesPanelModel::groups() const {
    const VideoInfo& info = m_state.inputs().videoInfo;
    QList<Group> list;
    if (!info.availableSubtitles.isEmpty())
        list.append({QStringLiteral("configDialog.subtitleOriginal"), QStringLiteral("subtitles"),
                     info.availableSubtitles});
    if (const auto sources = sourceAutoSubtitles(info.availableAutoSubtitles); !sources.isEmpty())
        list.append({QStringLiteral("configDialog.autoGeneratedCaptions"), QStringLiteral("captions"), sources});
    // Translated captions appear only while auto subtitles are included. They come last, so
    // switching them on or off does not renumber the groups before them.
    if (const auto translated = translatedAutoSubtitles(info.availableAutoSubtitles);
        m_state.includeAutoSubs() && !translated.isEmpty())
        list.append({QStringLiteral("configDialog.subtitleAutoTranslated"), QStringLiteral("translate"), translated});
    return list;
}

QList<ConfigSubtitleGroup> ConfigPreferencesPanelModel::subtitleGroups() const {
    QList<ConfigSubtitleGroup> list;
    const auto selected = [this](const SubtitleTrackInfo& t) { return m_state.isSubtitleTrackSelected(t); };
    for (const Group& group : groups()) {
        const bool expanded = m_state.subtitleGroupExpanded(group.titleKey);
        const SubtitleGroupChips chips = subtitleGroupChips(group.tracks, expanded, selected);
        QList<ConfigSubtitleChip> chipList;
        for (const SubtitleTrackInfo& track : chips.shown)
            chipList.append({track.displayName(), selected(track)});
        // Counts over the whole group, so selected tracks hidden by a collapsed group are
        // included.
        const auto count = std::count_if(group.tracks.begin(), group.tracks.end(), selected);
        QString pill;
        // The pill stays empty when the group cannot collapse. When collapsed with 12 hidden
        // tracks, it is the show-all text followed by " (12)".
        if (chips.collapsible)
            pill = expanded ? text(QStringLiteral("configDialog.subtitleShowLess"))
                            : text(QStringLiteral("configDialog.subtitleShowAll")) + QStringLiteral(" (")
                                  + QString::number(chips.hiddenCount) + QLatin1Char(')');
        list.append({text(group.titleKey), group.icon, int(count), chipList, pill});
    }
    return list;
}

QList<ConfigChoice> ConfigPreferencesPanelModel::subtitleFormats() const {
    QList<ConfigChoice> list;
    for (const QString& format : formats())
        list.append({format, format.toUpper()});
    return list;
}

// Lowercased first because the list is lowercase: "VTT" gives 1. A format outside the list gives
// -1.
int ConfigPreferencesPanelModel::subtitleFormatIndex() const {
    return int(formats().indexOf(m_state.subtitlesFormat().toLower()));
}

void ConfigPreferencesPanelModel::chooseAudioTrack(int index) {
    const QList<AudioTrack>& tracks = m_state.inputs().videoInfo.availableAudioTracks;
    if (index >= 0 && index < tracks.size())
        m_state.setAudioLanguage(tracks[index].code);
}

void ConfigPreferencesPanelModel::chooseVideoCodec(int index) {
    const auto codecs = videoCodecsFor(m_state.containerFormat());
    if (index >= 0 && index < codecs.size())
        m_state.setVideoCodec(codecs[index]);
}

void ConfigPreferencesPanelModel::chooseAudioCodec(int index) {
    const auto codecs = audioCodecsFor(m_state.containerFormat());
    if (index >= 0 && index < codecs.size())
        m_state.setAudioCodec(codecs[index]);
}

void ConfigPreferencesPanelModel::chooseFrameRate(int index) {
    // prefer30 is the highest value accepted; beyond it the cast would produce a value with no
    // row.
    if (index >= 0 && index <= int(FpsPreference::prefer30))
        m_state.setFps(FpsPreference(index));
}

void ConfigPreferencesPanelModel::toggleSubtitle(int group, int chip) {
    const QList<Group> all = groups();
    if (group < 0 || group >= all.size())
        return;
    const auto selected = [this](const SubtitleTrackInfo& t) { return m_state.isSubtitleTrackSelected(t); };
    // Computed with the same expansion and selection as in subtitleGroups, so the chip number
    // points to the track the user saw. A collapsed group holds fewer chips, and a number past the
    // shown ones is ignored.
    const SubtitleGroupChips chips =
        subtitleGroupChips(all[group].tracks, m_state.subtitleGroupExpanded(all[group].titleKey), selected);
    if (chip < 0 || chip >= chips.shown.size())
        return;
    const SubtitleTrackInfo track = chips.shown[chip];
    m_state.setSubtitleTrackSelected(track, !selected(track));
}

void ConfigPreferencesPanelModel::toggleSubtitleGroup(int group) {
    const QList<Group> all = groups();
    // The expansion is stored under the title key and not the number, so it stays with its group
    // when other groups come or go.
    if (group >= 0 && group < all.size())
        m_state.toggleSubtitleGroupExpanded(all[group].titleKey);
}

void ConfigPreferencesPanelModel::chooseSubtitleFormat(int index) {
    if (index >= 0 && index < formats().size())
        m_state.setSubtitlesFormat(formats()[index]);
}

// A name other than these four does nothing.
void ConfigPreferencesPanelModel::toggleSection(const QString& section) {
    if (section == QStringLiteral("timeRange"))
        m_state.toggleTimeRangeExpanded();
    else if (section == QStringLiteral("format"))
        m_state.toggleFormatExpanded();
    else if (section == QStringLiteral("extras"))
        m_state.toggleExtrasExpanded();
    else if (section == QStringLiteral("subtitles"))
        m_state.toggleSubtitlesExpanded();
}

} // namespace korvel
