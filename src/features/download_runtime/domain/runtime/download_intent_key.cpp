/*
 * Reduces a download request to a comparable key and derives from it the suffix that names an
 * archive file. Building the key settles the choices first: audio or video, then the format or
 * container after overrides, then the section as text. The suffix is made from those settled
 * fields, with free text reduced to characters fit for a file name. The URL counts for equality
 * and hashing but does not enter the suffix.
 */
#include "features/download_runtime/domain/runtime/download_intent_key.h"

#include "core/utils/url/url_normalizer.h"

#include <QRegularExpression>
#include <QStringList>
#include <chrono>

namespace korvel {

namespace {

// A missing time becomes 0 and fractions of a millisecond are cut off, so 1999 microseconds give
// 1.
qint64 milliseconds(std::optional<std::chrono::microseconds> time) {
    return time ? std::chrono::duration_cast<std::chrono::milliseconds>(*time).count() : 0;
}

// A start or end time wins over chapter ranges. With only an end of 90 seconds the text is
// "section:0-90000"; with only a start of 30 seconds it is "section:30000-0", so a 0 at the end
// stands for an open end. An empty chapter list counts as no section.
QString sectionKey(const std::optional<DownloadConfig>& config) {
    if (!config)
        return {};
    if (config->sectionStartTime || config->sectionEndTime)
        return QStringLiteral("section:%1-%2")
            .arg(milliseconds(config->sectionStartTime))
            .arg(milliseconds(config->sectionEndTime));
    if (config->selectedChapterRanges && !config->selectedChapterRanges->isEmpty()) {
        QStringList ranges;
        // Ranges keep their given order, so the same chapters in another order make a different
        // key.
        for (const auto& [start, end] : *config->selectedChapterRanges)
            ranges << QStringLiteral("%1-%2").arg(milliseconds(start)).arg(milliseconds(end));
        return QStringLiteral("chapters:") + ranges.join(QLatin1Char(','));
    }
    return {};
}

// A non-empty output format in the request's quality target wins over the general preference. The
// automatic preference resolves to "mp3", so it shares a key with an explicit mp3 choice.
QString audioFormat(const std::optional<DownloadConfig>& config, AudioCodecPreference preference) {
    if (config && config->qualityTarget && config->qualityTarget->outputFormat &&
        !config->qualityTarget->outputFormat->isEmpty())
        return config->qualityTarget->outputFormat->toLower();
    switch (preference) {
    case AudioCodecPreference::aac:
        return QStringLiteral("aac");
    case AudioCodecPreference::opus:
        return QStringLiteral("opus");
    case AudioCodecPreference::mp3:
    case AudioCodecPreference::auto_:
        break;
    }
    return QStringLiteral("mp3");
}

// Lower-case letters and digits, other runs as one "_"; "auto" when nothing is left.
QString sanitize(const QString& text) {
    // The pattern knows only lower-case letters, so lower-casing must come first. "1080p (HD)"
    // becomes "1080p_hd_" here and "1080p_hd" after the trimming below.
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString cleaned = text.trimmed().toLower().replace(others, QStringLiteral("_"));
    while (cleaned.startsWith(QLatin1Char('_')))
        cleaned.remove(0, 1);
    while (cleaned.endsWith(QLatin1Char('_')))
        cleaned.chop(1);
    return cleaned.isEmpty() ? QStringLiteral("auto") : cleaned;
}

} // namespace

DownloadIntentKey DownloadIntentKey::fromRequest(const VideoInfo& info, const Quality& quality,
                                                 const std::optional<DownloadConfig>& config,
                                                 AudioCodecPreference audioCodecPreference,
                                                 ContainerFormatPreference containerPreference) {
    // Either the chosen quality or the config can make the request audio.
    const bool isAudio =
        quality.mediaType == MediaType::audio || (config && config->fileType == DownloadFileType::audio);
    DownloadIntentKey key;
    key.url = UrlNormalizer::normalize(info.url);
    key.fileType = isAudio ? DownloadFileType::audio : DownloadFileType::video;
    key.quality = quality.qualityText.trimmed().toLower();
    // Each kind fills only its own fields: audio leaves the container empty, and video leaves the
    // audio format empty and the bitrate 0. A setting that does not apply therefore cannot make
    // two equal requests differ.
    if (isAudio) {
        key.audio = audioFormat(config, audioCodecPreference);
        // 0 stands for an unknown bitrate, and the suffix then leaves it out.
        key.bitrate = config ? config->audioBitrateKbpsFor(quality).value_or(0) : 0;
    } else {
        const auto container = config && config->containerFormatOverride ? *config->containerFormatOverride
                                                                         : containerPreference;
        key.container = korvel::toString(container).toLower();
    }
    key.section = sectionKey(config);
    return key;
}

// Audio "mp3" at 320 with section "section:0-90000" gives "_audio_mp3_320k_section_0_90000".
// Subtitles and images ignore quality and section. Existing archive files are found by this text,
// so a change to its form leads to new names.
QString DownloadIntentKey::archiveFileSuffix(int bitrate, const QString& audio,
                                             ContainerFormatPreference container, MediaType mediaKind,
                                             const QString& quality, const QString& section) {
    const QString sectionPart =
        section.trimmed().isEmpty() ? QString() : QLatin1Char('_') + sanitize(section);
    switch (mediaKind) {
    case MediaType::subtitle:
        return {};
    case MediaType::image:
        return QStringLiteral("_image");
    case MediaType::audio: {
        const QString format = audio.trimmed().toLower();
        return QStringLiteral("_audio_") + (format.isEmpty() ? QStringLiteral("auto") : format) +
               (bitrate >= 1 ? QStringLiteral("_%1k").arg(bitrate) : QString()) + sectionPart;
    }
    case MediaType::video:
        break;
    }
    return QStringLiteral("_video_") + sanitize(quality) + QLatin1Char('_') + korvel::toString(container) +
           sectionPart;
}

// The key holds the container as text, so it is turned back into the enum here, and unknown text
// counts as mp4. An audio key has an empty container, but the audio suffix does not use it.
QString DownloadIntentKey::archiveSuffix() const {
    const auto container =
        containerFormatFromExtension(this->container).value_or(ContainerFormatPreference::mp4);
    const MediaType kind = fileType == DownloadFileType::audio ? MediaType::audio : MediaType::video;
    return archiveFileSuffix(bitrate, audio, container, kind, quality, section);
}

QString DownloadIntentKey::toString() const {
    return QStringLiteral(
               "DownloadIntentKey(%1, DownloadFileType.%2, %3, container=%4, audio=%5@%6, section=%7)")
        .arg(url, korvel::toString(fileType), quality, container, audio)
        .arg(bitrate)
        .arg(section);
}

// Covers the same seven fields as the defaulted equality. A field left out of the equality but
// hashed here would give equal keys different hashes.
size_t qHash(const DownloadIntentKey& key, size_t seed) {
    return qHashMulti(seed, key.url, int(key.fileType), key.quality, key.container, key.audio, key.bitrate,
                      key.section);
}

} // namespace korvel
