/*
 * Builds the rows of the audio and subtitle menu, turns a picked row's value back into a choice,
 * and works out which track the player is really showing. Rows and choices are tied together only
 * by strings such as "audio_" plus a track id, so both functions must change together and be given
 * matching inputs. Everything here is computed from the arguments, with no state kept. The last
 * two functions convert between a background colour's alpha and the fixed opacity presets.
 */
#include "features/player/presentation/video_track_menu.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace korvel {

QString isoToLanguageName(const QString& code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("eng"), QStringLiteral("English")},    {QStringLiteral("jpn"), QStringLiteral("Japanese")},
        {QStringLiteral("kor"), QStringLiteral("Korean")},     {QStringLiteral("zho"), QStringLiteral("Chinese")},
        {QStringLiteral("cmn"), QStringLiteral("Chinese")},    {QStringLiteral("yue"), QStringLiteral("Cantonese")},
        {QStringLiteral("fra"), QStringLiteral("French")},     {QStringLiteral("vie"), QStringLiteral("Vietnamese")},
        {QStringLiteral("deu"), QStringLiteral("German")},     {QStringLiteral("spa"), QStringLiteral("Spanish")},
        {QStringLiteral("por"), QStringLiteral("Portuguese")}, {QStringLiteral("ita"), QStringLiteral("Italian")},
        {QStringLiteral("rus"), QStringLiteral("Russian")},    {QStringLiteral("ara"), QStringLiteral("Arabic")},
        {QStringLiteral("hin"), QStringLiteral("Hindi")},      {QStringLiteral("und"), QStringLiteral("Undetermined")},
        {QStringLiteral("tha"), QStringLiteral("Thai")},       {QStringLiteral("ind"), QStringLiteral("Indonesian")},
        {QStringLiteral("msa"), QStringLiteral("Malay")},      {QStringLiteral("nld"), QStringLiteral("Dutch")},
        {QStringLiteral("pol"), QStringLiteral("Polish")},     {QStringLiteral("swe"), QStringLiteral("Swedish")},
        {QStringLiteral("tur"), QStringLiteral("Turkish")},
    };
    // An unknown code comes back as it was passed in, so a label is never blank for lack of a
    // table entry.
    return names.value(code.toLower(), code);
}

QString audioTrackLabel(const PlayerTrack& track, int position)
{
    // The code stays visible beside the name: "jpn" gives "Japanese (jpn)", and an unlisted "xyz"
    // gives "xyz (xyz)".
    if (track.language && !track.language->isEmpty())
        return isoToLanguageName(*track.language) + QStringLiteral(" (") + *track.language + QLatin1Char(')');
    if (track.title && !track.title->isEmpty())
        return *track.title;
    // The position counts from zero, so the first unnamed track reads "Track 1".
    return QStringLiteral("Track ") + QString::number(position + 1);
}

QString embeddedSubtitleLabel(const PlayerTrack& track)
{
    // Unlike for audio, the title wins over the language here, and the code is shown without being
    // translated.
    if (track.title)
        return *track.title;
    if (track.language)
        return *track.language;
    return QStringLiteral("Track ") + track.id;
}

QString subtitleDelayText(qint64 delayMs)
{
    if (delayMs == 0)
        return {};
    // Only the plus sign is added by hand, as the number brings its own minus: 250 gives "+250ms"
    // and -250 gives "-250ms".
    return (delayMs > 0 ? QStringLiteral("+") : QString()) + QString::number(delayMs) + QStringLiteral("ms");
}

QString TrackMenuItem::kindName() const
{
    // Indexed by the enum's integer value, so these names must stay in the order in which Kind
    // declares its members.
    static const char* const kinds[] = {"heading", "check", "divider", "command"};
    return QString::fromLatin1(kinds[int(kind)]);
}

QList<TrackMenuItem> buildTrackMenu(const TrackMenuInputs& inputs)
{
    using K = TrackMenuItem::Kind;
    QList<TrackMenuItem> items;
    const auto heading = [&items](const char* key) { items.append({K::heading, QString::fromLatin1(key)}); };
    const auto divider = [&items] { items.append({K::divider}); };
    // A single audio track leaves nothing to choose, so the whole section, with its closing
    // divider, is left out.
    if (inputs.audioTracks.size() >= 2) {
        heading("player.audioTrack");
        for (int i = 0; i < inputs.audioTracks.size(); ++i) {
            const PlayerTrack& track = inputs.audioTracks.at(i);
            items.append({K::check, QString(), audioTrackLabel(track, i), QStringLiteral("audio_") + track.id,
                          track.id == inputs.currentAudio.id});
        }
        divider();
    }
    heading("player.subtitles");
    // The id "no" stands for subtitles being off, the same test the controller's subtitlesOn()
    // makes.
    items.append({K::check, QStringLiteral("player.subtitleOff"), QString(), QStringLiteral("off"),
                  inputs.currentSubtitle.id == QLatin1String("no")});
    if (!inputs.subtitleTracks.isEmpty()) {
        heading("player.subtitleEmbedded");
        for (const PlayerTrack& track : inputs.subtitleTracks)
            items.append({K::check, QString(), embeddedSubtitleLabel(track), QStringLiteral("embedded_") + track.id,
                          track.id == inputs.currentSubtitle.id});
    }
    if (!inputs.externalSubtitles.isEmpty()) {
        divider();
        heading("player.subtitleExternalFiles");
        for (int i = 0; i < inputs.externalSubtitles.size(); ++i) {
            const ExternalSubtitle& file = inputs.externalSubtitles.at(i);
            // The file is recognised by label and language rather than by path. A missing language
            // counts as empty, so it matches a file whose name carries no code.
            const bool checked = inputs.currentSubtitle.title.value_or(QString()) == file.label
                                 && inputs.currentSubtitle.language.value_or(QString()) == file.language;
            // The value holds the file's place in the list, not its path, so it is only meaningful
            // while that list keeps its order.
            items.append({K::check, QString(), file.label + QStringLiteral(" (.") + file.extension + QLatin1Char(')'),
                          QStringLiteral("external_") + QString::number(i), checked});
        }
    }
    divider();
    items.append({K::command, QStringLiteral("player.subtitleDelay"), QString(), QStringLiteral("delay"), false,
                  QStringLiteral("timer"), subtitleDelayText(inputs.delayMs)});
    items.append({K::command, QStringLiteral("subtitleAppearance.loadFile"), QString(), QStringLiteral("load_file"),
                  false, QStringLiteral("folder_open")});
    items.append({K::command, QStringLiteral("subtitleSearch.online"), QString(), QStringLiteral("search_online"),
                  false, QStringLiteral("search")});
    items.append({K::command, QStringLiteral("subtitleAppearance.appearance"), QString(), QStringLiteral("appearance"),
                  false, QStringLiteral("text_format")});
    return items;
}

TrackMenuChoice chooseTrackMenuValue(const QString& value, const TrackMenuInputs& inputs)
{
    using K = TrackMenuChoice::Kind;
    // An id that has left the list since the menu was built resolves to the "none" track instead
    // of failing.
    const auto byId = [](const QList<PlayerTrack>& tracks, const QString& id) {
        const auto found = std::find_if(tracks.begin(), tracks.end(), [&id](const PlayerTrack& t) { return t.id == id; });
        return found == tracks.end() ? PlayerTrack::none() : *found;
    };
    // The number passed to mid() is the length of the prefix, 6 here and 9 for the two below:
    // "audio_2" leaves the id "2".
    if (value.startsWith(QLatin1String("audio_")))
        return {K::audio, byId(inputs.audioTracks, value.mid(6))};
    if (value == QLatin1String("off"))
        return {K::subtitle, PlayerTrack::none()};
    if (value.startsWith(QLatin1String("embedded_")))
        return {K::subtitle, byId(inputs.subtitleTracks, value.mid(9))};
    if (value.startsWith(QLatin1String("external_"))) {
        const int index = value.mid(9).toInt();
        // The list may have shrunk since the menu was built; an index outside it gives the default
        // choice.
        if (index < 0 || index >= inputs.externalSubtitles.size())
            return {};
        const ExternalSubtitle& file = inputs.externalSubtitles.at(index);
        return {K::subtitle, PlayerTrack::file(file.path, file.label, file.language)};
    }
    if (value == QLatin1String("delay"))
        return {K::delay};
    if (value == QLatin1String("load_file"))
        return {K::loadFile};
    if (value == QLatin1String("search_online"))
        return {K::searchOnline};
    if (value == QLatin1String("appearance"))
        return {K::appearance};
    return {};
}

PlayerTrack shownTrack(const PipTrack& shown, const QList<PlayerTrack>& listed, const QList<ExternalSubtitle>& files,
                       const PlayerTrack& recorded)
{
    // For a track loaded from a file, the id is compared with paths. A scanned file comes first,
    // since its label and language are what the menu compares when it ticks a row.
    if (shown.isUri) {
        const auto file = std::find_if(files.begin(), files.end(),
                                       [&shown](const ExternalSubtitle& f) { return f.path == shown.id; });
        if (file != files.end())
            return PlayerTrack::file(file->path, file->label, file->language);
        // A file outside the scan keeps the recorded track, with whatever title and language that
        // holds, if the ids agree; otherwise its file name serves as the title and the language
        // stays unset.
        return recorded.id == shown.id ? recorded : PlayerTrack::file(shown.id, QFileInfo(shown.id).fileName(), std::nullopt);
    }
    // External entries are passed over, so an embedded track's id can't be matched to a loaded
    // file that the player also lists.
    const auto track = std::find_if(listed.begin(), listed.end(),
                                    [&shown](const PlayerTrack& t) { return t.id == shown.id && !t.external; });
    if (track == listed.end())
        return PlayerTrack::none();
    // With equal ids the recorded track is returned, so its details aren't replaced by the listed
    // ones.
    return recorded.id == shown.id ? recorded : *track;
}

double nearestBackgroundOpacityPreset(double alpha)
{
    double best = backgroundOpacityPresets.front();
    for (const double preset : backgroundOpacityPresets) {
        // The strict comparison keeps the earlier preset when two are equally near.
        if (std::abs(preset - alpha) < std::abs(best - alpha))
            best = preset;
    }
    return best;
}

QColor backgroundForOpacityPreset(double preset)
{
    // fromRgba() is needed to keep the alpha, which QColor's plain QRgb constructor ignores. The
    // preset must lie between 0 and 1, as qRgba() keeps only the low eight bits: 1.2 would give
    // 306 and wrap to 50. Rounding shifts the value slightly, with 0.5 stored as 128 and read back
    // as about 0.502, which is why the controller reads it through the nearest preset.
    return QColor::fromRgba(qRgba(0, 0, 0, int(std::lround(preset * 255.0))));
}

} // namespace korvel
