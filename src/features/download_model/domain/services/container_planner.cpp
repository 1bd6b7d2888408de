/*
 * Decides how a download reaches the wanted container, by plain merging or by recoding, and builds
 * the format selectors that pick its source streams. Codec texts are first reduced to families, so
 * that plan can compare them with what the container takes. The shouldForce functions answer a
 * narrower question from the options already set, and promoteWebMRemuxToRecodeForPlatformFallback
 * rewrites those options so that the WebM check then says yes. No state is kept between calls.
 */
#include "features/download_model/domain/services/container_planner.h"

#include "features/download_model/domain/services/resolution_filter_utils.h"

#include <QStringList>

namespace korvel {
namespace {
using Text = ContainerPlanner::Text;

// "none" marks a stream that is absent, so it becomes the same empty text as a missing codec.
QString clean(const Text& codec)
{
    const QString text = codec.value_or(QString()).trimmed().toLower();
    return text == QStringLiteral("none") ? QString() : text;
}

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

// Family of a codec text; none for empty or "none"; unknown texts come back cleaned.
std::optional<QString> videoFamily(const Text& codec)
{
    const QString text = clean(codec);
    if (text.isEmpty())
        return std::nullopt;
    // Prefixes are compared because codec texts carry a profile after the name: "avc1.640028" is
    // h264.
    if (startsWithAny(text, {"avc1", "avc3", "h264"}))
        return QStringLiteral("h264");
    if (startsWithAny(text, {"hvc1", "hev1", "hevc", "h265"}))
        return QStringLiteral("hevc");
    if (text.startsWith(QLatin1String("vp8")))
        return QStringLiteral("vp8");
    if (text.startsWith(QLatin1String("vp9")))
        return QStringLiteral("vp9");
    if (startsWithAny(text, {"av01", "av1"}))
        return QStringLiteral("av1");
    return text;
}

std::optional<QString> audioFamily(const Text& codec)
{
    const QString text = clean(codec);
    if (text.isEmpty())
        return std::nullopt;
    if (startsWithAny(text, {"mp4a", "aac"}))
        return QStringLiteral("aac");
    for (const char* family : {"opus", "vorbis", "mp3", "flac", "eac3", "ac3"}) {
        if (text.startsWith(QLatin1String(family)))
            return QString::fromLatin1(family);
    }
    // An unknown codec keeps its own name, so plan can still tell it apart from a codec that was
    // not given.
    return text;
}

bool equalsLower(const Text& text, const char* value)
{
    return text && text->toLower() == QLatin1String(value);
}

bool namesContainer(const Text& a, const Text& b, const Text& c, const char* container)
{
    return equalsLower(a, container) || equalsLower(b, container) || equalsLower(c, container);
}

// Sets the recode target and leaves the slot before it empty; the plain plan at the end of plan
// does the reverse. Target and extension are separate because m4v is recoded as mp4 yet keeps its
// own extension.
ContainerPlan recode(const QString& merge, const QString& target, const QString& extension, RecodeReason reason)
{
    return {merge, std::nullopt, target, extension, true, reason};
}
} // namespace

ContainerPlan ContainerPlanner::plan(ContainerFormatPreference container, const Text& audioCodec,
                                     const Text& videoCodec)
{
    const QString name = toString(container);
    const auto v = videoFamily(videoCodec);
    const auto a = audioFamily(audioCodec);
    switch (container) {
    // These containers are recoded whatever the codecs are, so the streams may be merged into any
    // of the listed ones first.
    case ContainerFormatPreference::avi:
    case ContainerFormatPreference::mov:
    case ContainerFormatPreference::flv:
        return recode(QStringLiteral("mkv/mp4/webm"), name, name, RecodeReason::recodedContainer);
    case ContainerFormatPreference::m4v:
        return recode(QStringLiteral("mkv/mp4/webm"), QStringLiteral("mp4"), name, RecodeReason::recodedContainer);
    case ContainerFormatPreference::webm:
        // A codec that was not given does not force a recode. The video is checked before the
        // audio, so h264 with aac reports h264InWebm; that reason also covers every other unfit
        // family except hevc.
        if (v && *v != QStringLiteral("vp8") && *v != QStringLiteral("vp9") && *v != QStringLiteral("av1"))
            return recode(QStringLiteral("webm/mkv/mp4"), name, name,
                          *v == QStringLiteral("hevc") ? RecodeReason::hevcInWebm : RecodeReason::h264InWebm);
        if (a && *a != QStringLiteral("opus") && *a != QStringLiteral("vorbis"))
            return recode(QStringLiteral("webm/mkv/mp4"), name, name, RecodeReason::aacInWebm);
        break;
    case ContainerFormatPreference::mp4:
        // An empty optional equals no text, so an mp4 with unknown video is merged as it is. The
        // audio codec is not consulted here.
        if (v == QStringLiteral("vp8") || v == QStringLiteral("vp9"))
            return recode(QStringLiteral("mp4/mkv/webm"), name, name, RecodeReason::vp9InMp4);
        break;
    case ContainerFormatPreference::mkv:
        break;
    }
    // Reached by mkv, which takes any codec here, and by webm and mp4 when no check above
    // objected.
    return {name, name, std::nullopt, name, false, std::nullopt};
}

bool ContainerPlanner::shouldForceWebmOutputRecode(VideoPlatform platform, const Text& recodeVideo,
                                                   const Text& remuxVideo, const Text& audioCodec,
                                                   const Text& videoCodec, const Text& outputFormat)
{
    if (!namesContainer(outputFormat, recodeVideo, remuxVideo, "webm"))
        return false;
    // An explicit recode wins over the platform and codec checks, so this test has to come before
    // them.
    if (equalsLower(recodeVideo, "webm"))
        return true;
    if (platform == VideoPlatform::youtube)
        return false;
    const QString video = clean(videoCodec);
    const QString audio = clean(audioCodec);
    const bool native = !video.isEmpty() && !audio.isEmpty() && startsWithAny(video, {"vp8", "vp9", "vp09", "av01", "av1"})
        && startsWithAny(audio, {"opus", "vorbis"});
    return !native;
}

bool ContainerPlanner::shouldForceMp4OutputRecode(VideoPlatform platform, const Text& recodeVideo,
                                                  const Text& remuxVideo, const Text& videoCodec,
                                                  const Text& outputFormat)
{
    if (!namesContainer(outputFormat, recodeVideo, remuxVideo, "mp4"))
        return false;
    if (equalsLower(recodeVideo, "mp4"))
        return true;
    const auto family = videoFamily(videoCodec);
    // These families can stay in mp4. For anything else, a missing codec included, only YouTube
    // downloads are recoded.
    if (family == QStringLiteral("h264") || family == QStringLiteral("hevc") || family == QStringLiteral("av1"))
        return false;
    return platform == VideoPlatform::youtube;
}

std::pair<Text, Text> ContainerPlanner::promoteWebMRemuxToRecodeForPlatformFallback(const Text& recodeVideo,
                                                                                    const Text& remuxVideo,
                                                                                    const Text& outputFormat)
{
    // A recode already set is left alone, whatever it names. Otherwise the remux is cleared as the
    // recode takes its place, leaving one conversion instead of two.
    if (!recodeVideo && (equalsLower(remuxVideo, "webm") || equalsLower(outputFormat, "webm")))
        return {QStringLiteral("webm"), std::nullopt};
    return {recodeVideo, remuxVideo};
}

QString ContainerPlanner::buildWebmRecodeSourceSelector(std::optional<int> height)
{
    using namespace ResolutionFilterUtils;
    // In a selector, "/" separates fallbacks tried from left to right and "+" joins a video with
    // an audio stream. No codec is filtered, since the result is recoded anyway.
    if (!height)
        return QStringLiteral("bestvideo+bestaudio/best");
    return joinVideoAudioVariants(QStringLiteral("bestvideo"), QStringLiteral("bestaudio"), height) + QLatin1Char('/')
        + joinSingleFileVariants(height, QStringLiteral("best"));
}

QString ContainerPlanner::buildPlaybackProfileSourceSelector(const Text& audioLanguage, bool isYouTube,
                                                             std::optional<int> height)
{
    using namespace ResolutionFilterUtils;
    // Without a height neither the codec filters nor isYouTube play a part. Language "de" gives
    // "bestvideo+bestaudio[language=de]/best[language=de]", as arg fills both places at once.
    if (!height) {
        const QString language = audioLanguage.value_or(QString()).trimmed();
        if (language.isEmpty())
            return QStringLiteral("bestvideo+bestaudio/best");
        return QStringLiteral("bestvideo+bestaudio[language=%1]/best[language=%1]").arg(language);
    }
    // These patterns name the same codecs as the two isPlaybackCompatible functions below and
    // should change with them.
    const QString vc = QStringLiteral("[vcodec~='^(?:avc1|avc|h264)']");
    const QString ac = QStringLiteral("[acodec~='^(?:mp4a|aac)']");
    const QString language = audioLanguage.value_or(QString());
    // Every alternative below carries this filter, so a requested language is not given up for a
    // better match elsewhere.
    const QString g = language.isEmpty() ? QString() : QStringLiteral("[language=") + language + QLatin1Char(']');
    const auto merged = [&](bool compatible, bool exact) {
        const QString audio = (compatible ? QStringLiteral("bestaudio") + ac : QStringLiteral("bestaudio")) + g;
        const QString video = compatible ? QStringLiteral("bestvideo") + vc : QStringLiteral("bestvideo");
        return joinVideoAudioVariants(video, audio, height, exact);
    };
    const auto single = [&](bool compatible, bool exact) {
        const QString base = (compatible ? QStringLiteral("best[ext=mp4]") + vc + ac : QStringLiteral("best")) + g;
        return joinSingleFileVariants(height, base, exact, true);
    };
    QStringList alternatives;
    // The YouTube alternatives go first and match the height by the format's note, for example
    // "[format_note*=720p]" for 720. Within them, compatible codecs come before any codec.
    if (isYouTube) {
        const QString n = QStringLiteral("[format_note*=") + QString::number(*height) + QStringLiteral("p]");
        alternatives << QStringLiteral("bestvideo") + vc + n + QStringLiteral("+bestaudio") + ac + g
                     << QStringLiteral("best[ext=mp4]") + vc + ac + n + g
                     << QStringLiteral("bestvideo") + n + QStringLiteral("+bestaudio") + g
                     << QStringLiteral("best") + n + g;
    }
    // The order is the preference: variants asked for with exact set come first, and within each
    // round compatible codecs precede others. A compatible stream from the looser round therefore
    // loses to an exact one with another codec.
    alternatives << merged(true, true) << single(true, true) << merged(false, true) << single(false, true)
                 << merged(true, false) << single(true, false) << merged(false, false) << single(false, false);
    return alternatives.join(QLatin1Char('/'));
}

// A missing codec and "none" match no prefix, so both count as not compatible.
bool ContainerPlanner::isPlaybackCompatibleAudioCodec(const Text& codec)
{
    return startsWithAny(codec.value_or(QString()).trimmed().toLower(), {"mp4a", "aac"});
}

bool ContainerPlanner::isPlaybackCompatibleVideoCodec(const Text& codec)
{
    // The prefix "avc" also takes in variants such as "avc3".
    return startsWithAny(codec.value_or(QString()).trimmed().toLower(), {"avc1", "avc", "h264"});
}

} // namespace korvel
