/*
 * Checks how a saved quality preference is matched against the qualities a video offers. The
 * helpers build offers and preferences, the large table runs them through
 * resolveQualityForPlatformPreference, and its partner compares the chosen locator, the text and
 * any fallback warning. Smaller tests cover how heights are read, what a synthesised audio quality
 * holds and when a saved choice can be applied. The order of the offers matters, since several
 * rules take the first that fits. Label texts come from a callback, which spelledText replaces so
 * that no translations are needed.
 */
#include "features/download_submission/domain/quality_choice.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
// The offered qualities of one case.
struct Offers {
    QList<Quality> qualities;
};
} // namespace

Q_DECLARE_METATYPE(PlatformQualityPreference)
Q_DECLARE_METATYPE(Offers)

// Rows of this file stream their offers as they are; other files of the
// same build stream lists of qualities of their own.
namespace platform_preference_rows {
// Wraps the list so that the streamed type is the column's type, Offers, which QTest checks. Being
// no template, this overload is preferred to QTest's own operator for the same list. It takes
// effect where its namespace is pulled in, so a data function needs the using directive.
QTestData& operator<<(QTestData& data, const QList<Quality>& qualities) {
    return data << Offers{qualities};
}
} // namespace platform_preference_rows

namespace {

Quality offer(const QString& text, const QString& locator, MediaType type = MediaType::video) {
    Quality q;
    q.qualityText = text;
    q.encryptedUrl = locator;
    q.mediaType = type;
    return q;
}

// Derives the locator from the text, so "720p" gets "ytdlp:720p:mp4". The rows spell these
// locators out and depend on this pattern.
Quality video(const QString& text) {
    return offer(text, QStringLiteral("ytdlp:") + text + QStringLiteral(":mp4"));
}

// Takes the locator apart from the label, because the audio rules look at both: two rows below
// offer the label FLAC with different locators and expect different results.
Quality audio(const QString& text, const QString& locator) {
    return offer(text, locator, MediaType::audio);
}

QList<Quality> videos(const QStringList& texts) {
    QList<Quality> out;
    for (const QString& text : texts) {
        out.append(video(text));
    }
    return out;
}

// An empty intent is a case of its own, in which the saved text and media type decide. The
// defaults suit video rows that rely on an intent.
PlatformQualityPreference saved(std::optional<DownloadQualityIntent> intent, std::optional<PortableQualityTarget> target,
                                MediaType type = MediaType::video, const QString& text = QString()) {
    PlatformQualityPreference preference;
    preference.qualityIntent = intent;
    preference.qualityTarget = target;
    preference.mediaType = type;
    preference.qualityText = text;
    return preference;
}

PortableQualityTarget videoTarget(qint64 height) {
    PortableQualityTarget target;
    target.targetHeight = height;
    return target;
}

PortableQualityTarget audioTarget(const QString& format, std::optional<qint64> bitrate = std::nullopt) {
    PortableQualityTarget target;
    target.fileType = DownloadFileType::audio;
    target.outputFormat = format;
    target.targetBitrateKbps = bitrate;
    return target;
}

PortableQualityTarget subtitleTarget(const QString& code) {
    PortableQualityTarget target;
    target.fileType = DownloadFileType::subtitle;
    target.languageCode = code;
    return target;
}

// Spells out the key and its arguments so the synthesised texts can be compared.
QString spelledText(const QString& key, const QMap<QString, QString>& arguments) {
    // QMap iterates in key order, so the result does not depend on how the arguments were
    // inserted: "bitrate=192" comes before "format=AAC".
    QStringList parts{key};
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        parts.append(it.key() + u'=' + it.value());
    }
    return parts.join(u' ');
}

constexpr auto specific = DownloadQualityIntent::specific;
constexpr auto recommended = DownloadQualityIntent::recommended;
constexpr auto best = DownloadQualityIntent::bestAvailable;

} // namespace

class PlatformPreferenceResolutionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvesSavedChoice_data() {
        using namespace platform_preference_rows;
        QTest::addColumn<PlatformQualityPreference>("preference");
        QTest::addColumn<Offers>("offered");
        // The chosen locator, or empty when unmatched.
        QTest::addColumn<QString>("locator");
        QTest::addColumn<QString>("text");
        // "requested>chosen" of the warning, or empty when none.
        QTest::addColumn<QString>("warning");

        const auto heights = videos({QStringLiteral("2160p"), QStringLiteral("1440p"), QStringLiteral("720p")});
        // Of 2160, 1440 and 720 only 720 lies below 1080, so it is chosen, with a warning naming
        // both heights. The search does not go upwards, which leaves the next row unmatched.
        QTest::newRow("saved 1080 falls to the highest lower height")
            << saved(specific, videoTarget(1080)) << heights << QStringLiteral("ytdlp:720p:mp4") << QStringLiteral("720p")
            << QStringLiteral("1080p>720p");
        QTest::newRow("saved 1080 with only higher heights is unmatched")
            << saved(specific, videoTarget(1080)) << videos({QStringLiteral("2160p"), QStringLiteral("1440p")})
            << QString() << QString() << QString();
        QTest::newRow("saved 1080 offered exactly")
            << saved(specific, videoTarget(1080))
            << videos({QStringLiteral("1440p"), QStringLiteral("1080p"), QStringLiteral("720p")})
            << QStringLiteral("ytdlp:1080p:mp4") << QStringLiteral("1080p") << QString();
        QTest::newRow("equal fallback heights keep the first")
            << saved(specific, videoTarget(1080))
            << QList<Quality>{offer(QStringLiteral("720p"), QStringLiteral("a")), offer(QStringLiteral("720p"), QStringLiteral("b"))}
            << QStringLiteral("a") << QStringLiteral("720p") << QStringLiteral("1080p>720p");
        // Unlike a specific target, a recommended choice raises no warning. With nothing at or
        // below 1080 it still picks, taking the lowest height, as the next row shows.
        QTest::newRow("recommended takes the first at most 1080")
            << saved(recommended, std::nullopt)
            << videos({QStringLiteral("2160p"), QStringLiteral("1440p"), QStringLiteral("1080p"), QStringLiteral("720p")})
            << QStringLiteral("ytdlp:1080p:mp4") << QStringLiteral("1080p") << QString();
        QTest::newRow("recommended above 1080 takes the lowest")
            << saved(recommended, std::nullopt) << videos({QStringLiteral("1440p"), QStringLiteral("2160p")})
            << QStringLiteral("ytdlp:1440p:mp4") << QStringLiteral("1440p") << QString();
        QTest::newRow("recommended with only best offered")
            << saved(recommended, std::nullopt) << QList<Quality>{offer(QStringLiteral("Best"), QStringLiteral("ytdlp:best:mp4"))}
            << QStringLiteral("ytdlp:best:mp4") << QStringLiteral("Best") << QString();
        QTest::newRow("best available video prefers the best locator")
            << saved(best, std::nullopt)
            << QList<Quality>{video(QStringLiteral("2160p")), offer(QStringLiteral("Best"), QStringLiteral("ytdlp:best:mp4"))}
            << QStringLiteral("ytdlp:best:mp4") << QStringLiteral("Best") << QString();
        // Heights are compared by size and not by position or text: 4K stands in the middle and
        // counts as taller than 1080p.
        QTest::newRow("best available video without best locator takes the tallest")
            << saved(best, std::nullopt) << videos({QStringLiteral("720p"), QStringLiteral("4K"), QStringLiteral("1080p")})
            << QStringLiteral("ytdlp:4K:mp4") << QStringLiteral("4K") << QString();

        const QList<Quality> audios{audio(QStringLiteral("M4A"), QStringLiteral("ytdlp:audio:m4a")),
                                    audio(QStringLiteral("MP3"), QStringLiteral("ytdlp:audio:mp3"))};
        QTest::newRow("best available audio takes mp3")
            << saved(best, std::nullopt, MediaType::audio) << audios << QStringLiteral("ytdlp:audio:mp3")
            << QStringLiteral("MP3") << QString();
        QTest::newRow("best available audio without mp3 takes the first")
            << saved(best, std::nullopt, MediaType::audio) << audios.mid(0, 1) << QStringLiteral("ytdlp:audio:m4a")
            << QStringLiteral("M4A") << QString();
        // The target of 720 is on offer, yet this intent leaves the preference unmatched instead
        // of falling back to a height.
        QTest::newRow("technical stream never matches")
            << saved(DownloadQualityIntent::technicalStream, videoTarget(720)) << heights << QString() << QString()
            << QString();
        // The locator comes from the offer, but the text is built from a key, so the label "FLAC"
        // is replaced. A lossless format needs no bitrate here.
        QTest::newRow("flac target synthesises a lossless quality")
            << saved(specific, audioTarget(QStringLiteral("flac")), MediaType::audio)
            << QList<Quality>{audio(QStringLiteral("FLAC"), QStringLiteral("ytdlp:audio:flac")), audios[1]}
            << QStringLiteral("ytdlp:audio:flac") << QStringLiteral("configDialog.audioQualityLossless format=FLAC")
            << QString();
        // The locator decides the format, not the label. "ytdlp:abc" does not say flac, so neither
        // offer fits the target and no other format is taken in its place.
        QTest::newRow("a FLAC label without its locator reads as mp3")
            << saved(specific, audioTarget(QStringLiteral("flac")), MediaType::audio)
            << QList<Quality>{audio(QStringLiteral("FLAC"), QStringLiteral("ytdlp:abc")), audios[1]} << QString()
            << QString() << QString();
        // The target is trimmed and compared without regard to case, and aac finds the m4a
        // locator. The text still names the format as AAC, with the saved bitrate of 192.
        QTest::newRow("aac target is read as m4a")
            << saved(specific, audioTarget(QStringLiteral(" AAC "), 192), MediaType::audio) << audios
            << QStringLiteral("ytdlp:audio:m4a")
            << QStringLiteral("configDialog.audioQualityBitrate bitrate=192 format=AAC") << QString();
        // An MP3 is offered, but without a bitrate in the target the lossy quality cannot be
        // described, so nothing matches.
        QTest::newRow("mp3 target without bitrate is unmatched")
            << saved(specific, audioTarget(QStringLiteral("mp3")), MediaType::audio) << audios << QString() << QString()
            << QString();
        // The code is compared with its case: "(EN)" comes first and is passed over for "(en)".
        // The next row has no other offer and stays unmatched.
        QTest::newRow("subtitle language in parentheses, same case")
            << saved(specific, subtitleTarget(QStringLiteral("en")), MediaType::subtitle)
            << QList<Quality>{offer(QStringLiteral("English (EN)"), QStringLiteral("s1"), MediaType::subtitle),
                              offer(QStringLiteral("English (en)"), QStringLiteral("s2"), MediaType::subtitle)}
            << QStringLiteral("s2") << QStringLiteral("English (en)") << QString();
        QTest::newRow("subtitle language only in capitals is unmatched")
            << saved(specific, subtitleTarget(QStringLiteral("en")), MediaType::subtitle)
            << QList<Quality>{offer(QStringLiteral("English (EN)"), QStringLiteral("s1"), MediaType::subtitle)} << QString()
            << QString() << QString();
        QTest::newRow("no intent matches the same text and type")
            << saved(std::nullopt, std::nullopt, MediaType::video, QStringLiteral("720p")) << heights
            << QStringLiteral("ytdlp:720p:mp4") << QStringLiteral("720p") << QString();
        QTest::newRow("no intent without the text is unmatched")
            << saved(std::nullopt, std::nullopt, MediaType::video, QStringLiteral("1080p")) << heights << QString()
            << QString() << QString();
        QTest::newRow("candidates of another type only")
            << saved(recommended, std::nullopt, MediaType::audio) << heights << QString() << QString() << QString();
        QTest::newRow("nothing offered") << saved(recommended, std::nullopt) << QList<Quality>{} << QString() << QString()
                                         << QString();
    }

    void resolvesSavedChoice() {
        QFETCH(PlatformQualityPreference, preference);
        QFETCH(Offers, offered);
        QFETCH(QString, locator);
        QFETCH(QString, text);
        QFETCH(QString, warning);

        const PlatformPreferenceResolution result = resolveQualityForPlatformPreference(preference, offered.qualities, spelledText);
        // An empty locator in the row means unmatched, so the flag and the optional quality must
        // agree with it and with each other. The fields are read only after the optional is known
        // to hold a value.
        QCOMPARE(result.matched, !locator.isEmpty());
        QCOMPARE(result.quality.has_value(), !locator.isEmpty());
        if (result.quality) {
            QCOMPARE(result.quality->encryptedUrl, locator);
            QCOMPARE(result.quality->qualityText, text);
        }
        // A missing warning is checked as well as a present one, so an exact match that warns
        // fails the row.
        QCOMPARE(result.warning.has_value(), !warning.isEmpty());
        if (result.warning) {
            QCOMPARE(result.warning->code, FormatSelectionWarningCode::exactUnavailable);
            QCOMPARE(result.warning->requestedLabel + u'>' + result.warning->fallbackLabel, warning);
            QCOMPARE(result.warning->messageKey, QStringLiteral("configDialog.qualityFallbackWarning"));
        }
    }

    void readsHeightsFromWholeWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("60 fps suffix is no height") << QStringLiteral("1080p60") << false;
        QTest::newRow("alone") << QStringLiteral("720p") << true;
        // The height is taken from a word inside the text, so "720p HDR" is an exact match for the
        // target of 720 and raises no warning.
        QTest::newRow("followed by more text") << QStringLiteral("720p HDR") << true;
    }

    void readsHeightsFromWholeWords() {
        QFETCH(QString, text);
        QFETCH(bool, matches);
        const QList<Quality> offered{offer(text, QStringLiteral("x"))};
        const auto result = resolveQualityForPlatformPreference(saved(specific, videoTarget(720)), offered, spelledText);
        QCOMPARE(result.matched, matches);
        QVERIFY(!result.warning);
    }

    // The offer is an Opus entry and the target asks for 160, which ends up in tbr as 160.0. The
    // size stays empty, and the flags mark the result as audio without video.
    void synthesisedAudioIsAudioOnly() {
        const QList<Quality> offered{audio(QStringLiteral("Opus"), QStringLiteral("ytdlp:audio:opus"))};
        const auto result = resolveQualityForPlatformPreference(
            saved(specific, audioTarget(QStringLiteral("opus"), 160), MediaType::audio), offered, spelledText);
        QVERIFY(result.quality);
        QVERIFY(result.quality->mediaType == MediaType::audio);
        QVERIFY(result.quality->isAudioOnly);
        QVERIFY(!result.quality->isVideoOnly);
        QCOMPARE(result.quality->tbr, std::optional<double>(160.0));
        QVERIFY(result.quality->size.isEmpty());
    }

    // A gallery is refused even with a single item, and so is a mix of an image and a video.
    // Images by themselves are accepted, so the rule asks for one media type, not for video.
    void savedChoiceNeedsOneKindOfMedia() {
        VideoInfo gallery;
        gallery.galleryItems = QList<GalleryItem>{GalleryItem{}};
        QVERIFY(!canApplySavedChoice(gallery));
        VideoInfo mixed;
        mixed.availableQualities = {offer(QStringLiteral("a"), QStringLiteral("i"), MediaType::image), video(QStringLiteral("720p"))};
        QVERIFY(!canApplySavedChoice(mixed));
        VideoInfo images;
        images.availableQualities = {offer(QStringLiteral("a"), QStringLiteral("i"), MediaType::image)};
        QVERIFY(canApplySavedChoice(images));
    }
};

// The moc include has to follow the class: Q_OBJECT in a source file needs its generated code
// compiled along with it.
KORVEL_TEST_CLASS(PlatformPreferenceResolutionTest);
#include "tst_platform_preference_resolution.moc"
