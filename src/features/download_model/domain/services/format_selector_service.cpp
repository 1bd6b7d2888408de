/*
 * Turns codec, container, height, frame rate and language preferences into yt-dlp's format
 * selector and sort strings. The small helpers map enums to tokens and extensions, with an empty
 * string meaning "no restriction"; selectorParts combines them into a video and an audio
 * expression. The two selector builders join these with broader fallbacks by "/", which yt-dlp
 * tries from left to right, so the order of the pieces is the order of preference.
 * buildSortOptions ranks the formats instead of excluding them, and the option lists define which
 * codecs fit a container.
 */
#include "features/download_model/domain/services/format_selector_service.h"

#include "features/download_model/domain/services/resolution_filter_utils.h"

#include <QStringList>

namespace korvel {
namespace {
using Container = ContainerFormatPreference;

QString videoToken(VideoCodecPreference codec)
{
    // No default branch, so a compiler that checks enum switches can point here when a codec is
    // added. auto_ yields an empty token, which callers read as no preference.
    switch (codec) {
    case VideoCodecPreference::h264:
        return QStringLiteral("avc");
    case VideoCodecPreference::h265:
        return QStringLiteral("hevc");
    case VideoCodecPreference::vp9:
        return QStringLiteral("vp9");
    case VideoCodecPreference::av1:
        return QStringLiteral("av01");
    case VideoCodecPreference::auto_:
        break;
    }
    return {};
}

QString audioToken(AudioCodecPreference codec)
{
    switch (codec) {
    case AudioCodecPreference::aac:
        return QStringLiteral("aac");
    case AudioCodecPreference::opus:
        return QStringLiteral("opus");
    case AudioCodecPreference::mp3:
        return QStringLiteral("mp3");
    case AudioCodecPreference::auto_:
        break;
    }
    return {};
}

// The selector's prefix token: the preference's, else the container default.
QString videoSelectorToken(VideoCodecPreference codec, Container container)
{
    if (codec != VideoCodecPreference::auto_)
        return videoToken(codec);
    // The container defaults are a separate set of tokens: automatic in mp4 asks for "avc1", while
    // an explicit h264 gives the shorter prefix "avc".
    if (container == Container::mp4)
        return QStringLiteral("avc1");
    if (container == Container::webm)
        return QStringLiteral("vp9");
    return {};
}

QString audioSelectorToken(AudioCodecPreference codec, Container container)
{
    if (codec != AudioCodecPreference::auto_)
        return audioToken(codec);
    if (container == Container::mp4)
        return QStringLiteral("mp4a");
    if (container == Container::webm)
        return QStringLiteral("opus");
    return {};
}

QString videoExtension(Container container)
{
    if (container == Container::mp4)
        return QStringLiteral("mp4");
    if (container == Container::webm)
        return QStringLiteral("webm");
    return {};
}

QString audioExtension(Container container)
{
    // Differs from videoExtension for mp4, because audio-only MP4 files carry the extension m4a.
    if (container == Container::mp4)
        return QStringLiteral("m4a");
    if (container == Container::webm)
        return QStringLiteral("webm");
    return {};
}

// The defaults double as the "nothing asked" state that filtered is measured against; changing one
// here means changing the comparison in selectorParts too.
struct SelectorParts {
    QString video = QStringLiteral("bestvideo");
    QString audio = QStringLiteral("bestaudio");
    QString language;
    bool filtered = false;
};

// For mp4 with automatic codecs and language "de" this gives bestvideo[vcodec^=avc1] and
// bestaudio[acodec^=mp4a][language=de]. The codecs are used as passed, without the normalizing
// that buildSortOptions does.
SelectorParts selectorParts(AudioCodecPreference audioCodec, Container container, VideoCodecPreference videoCodec,
                            const std::optional<QString>& audioLanguage)
{
    SelectorParts parts;
    parts.language = audioLanguage.value_or(QString());
    if (const QString token = videoSelectorToken(videoCodec, container); !token.isEmpty())
        parts.video += QStringLiteral("[vcodec^=") + token + QLatin1Char(']');
    if (const QString token = audioSelectorToken(audioCodec, container); !token.isEmpty())
        parts.audio += QStringLiteral("[acodec^=") + token + QLatin1Char(']');
    if (!parts.language.isEmpty())
        parts.audio += QStringLiteral("[language=") + parts.language + QLatin1Char(']');
    // True for mp4 and webm in any case, as their default tokens already add a filter. It stays
    // false just for another container with automatic codecs and no language.
    parts.filtered = parts.video != QStringLiteral("bestvideo") || parts.audio != QStringLiteral("bestaudio");
    return parts;
}

// Needs mp4 or webm: for other containers the extension is empty and the filter would read [ext=].
// Both selector builders test videoExtension before they get here.
QString extVideo(Container c) { return QStringLiteral("bestvideo[ext=") + videoExtension(c) + QLatin1Char(']'); }
QString extAudio(Container c) { return QStringLiteral("bestaudio[ext=") + audioExtension(c) + QLatin1Char(']'); }
} // namespace

// These lists are also the rule that normalizeVideoCodecForContainer checks against, so a codec
// left out here falls back to automatic there. auto_ has to stay in each list.
QList<VideoCodecPreference> FormatSelectorService::videoCodecOptionsForContainer(Container container)
{
    using V = VideoCodecPreference;
    if (container == Container::mp4)
        return {V::auto_, V::h264, V::h265};
    if (container == Container::webm)
        return {V::auto_, V::vp9, V::av1};
    return {V::auto_, V::h264, V::h265, V::vp9, V::av1};
}

QList<AudioCodecPreference> FormatSelectorService::audioCodecOptionsForContainer(Container container)
{
    using A = AudioCodecPreference;
    if (container == Container::mp4)
        return {A::auto_, A::aac};
    if (container == Container::webm)
        return {A::auto_, A::opus};
    return {A::auto_, A::aac, A::opus, A::mp3};
}

VideoCodecPreference FormatSelectorService::normalizeVideoCodecForContainer(VideoCodecPreference codec,
                                                                            Container container)
{
    // For instance, vp9 with mp4 becomes auto_, while vp9 with webm is kept.
    return videoCodecOptionsForContainer(container).contains(codec) ? codec : VideoCodecPreference::auto_;
}

AudioCodecPreference FormatSelectorService::normalizeAudioCodecForContainer(AudioCodecPreference codec,
                                                                            Container container)
{
    return audioCodecOptionsForContainer(container).contains(codec) ? codec : AudioCodecPreference::auto_;
}

QString FormatSelectorService::resolveMergeFormatPriority(Container container)
{
    // yt-dlp takes the first container in the list that can hold the chosen streams, so the wanted
    // one leads.
    if (container == Container::mp4)
        return QStringLiteral("mp4/mkv/webm");
    if (container == Container::webm)
        return QStringLiteral("webm/mkv/mp4");
    return QStringLiteral("mkv/mp4/webm");
}

// Earlier fields outweigh later ones, so resolution comes before frame rate, codec and extension.
// For mp4, 1080, prefer60 and automatic codecs the result is
// "res:1080,fps:60,vcodec:h264,ext:mp4:m4a".
QString FormatSelectorService::buildSortOptions(AudioCodecPreference audioCodec, Container container, FpsPreference fps,
                                                std::optional<int> maxHeight, VideoCodecPreference videoCodec,
                                                bool preferKeptVp9)
{
    QStringList fields;
    fields << (maxHeight ? QStringLiteral("res:") + QString::number(*maxHeight) : QStringLiteral("res"));
    if (fps == FpsPreference::prefer60)
        fields << QStringLiteral("fps:60");
    else if (fps == FpsPreference::prefer30)
        fields << QStringLiteral("fps:30");
    // From here on a codec that does not fit the container counts as automatic and can reach the
    // branches below.
    const VideoCodecPreference video = normalizeVideoCodecForContainer(videoCodec, container);
    const AudioCodecPreference audio = normalizeAudioCodecForContainer(audioCodec, container);
    if (video != VideoCodecPreference::auto_) {
        // An explicit codec decides first. Otherwise mp4 splits at 1080: up to and including it
        // h264 is preferred, even with preferKeptVp9; above it or without a limit vp9 is preferred
        // if that flag is set, and no codec if it is not.
        fields << QStringLiteral("vcodec:") + videoToken(video);
    } else if (preferKeptVp9 && container == Container::mp4 && (!maxHeight || *maxHeight > 1080)) {
        // Names the frame rate ahead of the codec, so that vp9 cannot win over a format with more
        // frames. The other two preferences have already added their own fps field.
        if (fps == FpsPreference::auto_)
            fields << QStringLiteral("fps");
        fields << QStringLiteral("vcodec:vp9");
    } else if (container == Container::mp4 && maxHeight && *maxHeight <= 1080) {
        fields << QStringLiteral("vcodec:h264");
    }
    if (audio != AudioCodecPreference::auto_)
        fields << QStringLiteral("acodec:") + audioToken(audio);
    if (container == Container::mp4)
        fields << QStringLiteral("ext:mp4:m4a");
    else if (container == Container::webm)
        fields << QStringLiteral("ext:webm:opus");
    return fields.join(QLatin1Char(','));
}

QString FormatSelectorService::buildBestFormatSelector(AudioCodecPreference audioCodec, Container container,
                                                       std::optional<int> maxHeight, VideoCodecPreference videoCodec,
                                                       const std::optional<QString>& audioLanguage)
{
    using namespace ResolutionFilterUtils;
    const SelectorParts parts = selectorParts(audioCodec, container, videoCodec, audioLanguage);
    const QString primary = joinVideoAudioVariants(parts.video, parts.audio, maxHeight);
    QString prefix;
    // These leading alternatives hold no codec filter, so the filtered expressions serve as
    // fallbacks behind them. With a language and a limit, the pair in that language is tried
    // before the pair in any language.
    if (!parts.language.isEmpty())
        prefix = QStringLiteral("bestvideo+bestaudio[language=") + parts.language + QStringLiteral("]/");
    // This pair has no height filter of its own; buildSortOptions expresses the same limit through
    // its res field.
    if (maxHeight)
        prefix += QStringLiteral("bestvideo+bestaudio/");
    // Reached just for containers other than mp4 and webm, with automatic codecs, no language and
    // no limit.
    if (!parts.filtered && !maxHeight)
        return primary + QStringLiteral("/best");
    if (videoExtension(container).isEmpty()) {
        // Unfiltered parts take no prefix: primary is then already the plain pair, built with the
        // height limit, and should be tried first.
        return (parts.filtered ? prefix : QString()) + primary + QLatin1Char('/')
            + joinVideoAudioVariants(QStringLiteral("bestvideo"), QStringLiteral("bestaudio"), maxHeight)
            + QLatin1Char('/') + joinSingleFileVariants(maxHeight, QStringLiteral("best"), false, false);
    }
    // Here the container is mp4 or webm. After the prefix come the codec match, then the extension
    // match, and last a single file with that extension.
    return prefix + primary + QLatin1Char('/') + joinVideoAudioVariants(extVideo(container), extAudio(container), maxHeight)
        + QLatin1Char('/')
        + joinSingleFileVariants(maxHeight, QStringLiteral("best[ext=") + videoExtension(container) + QLatin1Char(']'),
                                 false, false);
}

QString FormatSelectorService::buildResolutionFormatSelector(AudioCodecPreference audioCodec, Container container,
                                                             int height, bool isYouTube,
                                                             VideoCodecPreference videoCodec,
                                                             const std::optional<QString>& audioLanguage)
{
    using namespace ResolutionFilterUtils;
    const SelectorParts parts = selectorParts(audioCodec, container, videoCodec, audioLanguage);
    const bool hasLanguage = !parts.language.isEmpty();
    const QString languageFilter = QStringLiteral("[language=") + parts.language + QLatin1Char(']');
    QStringList alternatives;
    // On YouTube the format note names the quality, and *= matches a part of it, so 720 finds
    // "720p" as well as "720p60". With language "de" the list starts with
    // bestvideo[format_note*=720p]+bestaudio[language=de], then the same without the language,
    // then best[format_note*=720p].
    if (isYouTube) {
        const QString note = QStringLiteral("[format_note*=") + QString::number(height) + QStringLiteral("p]");
        if (hasLanguage)
            alternatives << QStringLiteral("bestvideo") + note + QStringLiteral("+bestaudio") + languageFilter;
        alternatives << QStringLiteral("bestvideo") + note + QStringLiteral("+bestaudio");
        alternatives << QStringLiteral("best") + note;
    }
    // If no audio track has the language, the next alternative accepts any, so a missing language
    // does not fail the download.
    if (hasLanguage)
        alternatives << QStringLiteral("bestvideo+bestaudio") + languageFilter;
    alternatives << QStringLiteral("bestvideo+bestaudio");
    const QString ext = videoExtension(container);
    // Without filters these expressions would add nothing over the plain pair except the height,
    // so they are left out.
    if (parts.filtered) {
        alternatives << joinVideoAudioVariants(parts.video, parts.audio, height);
        if (!ext.isEmpty())
            alternatives << joinVideoAudioVariants(extVideo(container), extAudio(container), height);
    }
    const QString single = ext.isEmpty() ? QStringLiteral("best") : QStringLiteral("best[ext=") + ext + QLatin1Char(']');
    // Single files with picture and sound together come last, for sources that offer no separate
    // streams.
    alternatives << joinSingleFileVariants(height, single, false, false);
    return alternatives.join(QLatin1Char('/'));
}

} // namespace korvel
