/*
 * Follows TikTok output choices from stored JSON to the list of qualities to download. tryFromJson
 * reads the choices from a parsed value, TikTokExecutionOptionsResolver starts from text and also
 * accepts a plain preset, and selectTikTokProfileQualities matches the choices against what a
 * video offers. Unusable data gives an empty result, except that a malformed createLibraryFolder
 * makes tryFromJson throw, which the resolver turns into an empty result. Selections are compared
 * by locator and order.
 */
#include "features/download_model/domain/services/tiktok_download_options.h"
#include "features/download_submission/domain/tiktok_execution_options_resolver.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The locator goes into encryptedUrl as it is, and doubles as the quality text unless a text is
// given. Rows pass a text where the wording itself matters.
Quality quality(const QString& locator, MediaType type, const QString& text = {}) {
    Quality q;
    q.encryptedUrl = locator;
    q.mediaType = type;
    q.qualityText = text.isEmpty() ? locator : text;
    return q;
}

QStringList locatorsOf(const QList<Quality>& qualities) {
    QStringList locators;
    for (const Quality& q : qualities) {
        locators.append(q.encryptedUrl);
    }
    return locators;
}

} // namespace

// Table columns carry these types through Qt's meta-type system. The macro must stand outside any
// namespace, hence the full names and the place between the helpers and the class.
Q_DECLARE_METATYPE(korvel::TikTokDownloadOptions)
Q_DECLARE_METATYPE(QList<korvel::Quality>)

class TikTokDownloadOptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsStoredOptions_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("sdVideo");
        QTest::addColumn<QString>("saveLocation");
        QTest::addColumn<bool>("libraryFolder");

        // Left without its closing brace so that a row can add fields before closing the object.
        const QString base = uR"({"kind":"tiktok_outputs","version":2,"hdVideo":true,"mp3Audio":false,"photos":false)"_s;
        // The optional fields have defaults: sdVideo off, no save location, and
        // createLibraryFolder on.
        QTest::newRow("outputs only") << base + u"}"_s << true << false << QString() << true;
        QTest::newRow("sd on, folder trimmed")
            << base + uR"(,"sdVideo":true,"saveLocation":"  /media/tt  ","createLibraryFolder":false})"_s << true
            << true << u"/media/tt"_s << false;
        // Trimming leaves nothing, which reads as no folder at all and not as an empty path.
        QTest::newRow("folder of spaces") << base + uR"(,"saveLocation":"   "})"_s << true << false << QString() << true;
        // A save location of the wrong type is ignored and the rest of the object is still read.
        QTest::newRow("folder as number") << base + uR"(,"saveLocation":5})"_s << true << false << QString() << true;
        // Null is treated like a field that is not there, so the default of true holds.
        QTest::newRow("null library folder") << base + uR"(,"createLibraryFolder":null})"_s << true << false
                                             << QString() << true;
        // hdVideo is required: leaving it out makes the object unreadable even though the other
        // outputs are on. The later columns are filler in unreadable rows, since the test does not
        // fetch them.
        QTest::newRow("no hd") << uR"({"kind":"tiktok_outputs","mp3Audio":true,"photos":true})"_s << false << false
                               << QString() << true;
        // Well formed, but with no output chosen there would be nothing to download, so it is
        // refused.
        QTest::newRow("every output off")
            << uR"({"kind":"tiktok_outputs","hdVideo":false,"mp3Audio":false,"photos":false})"_s << false << false
            << QString() << true;
        // Stricter than for the save location: a malformed sdVideo rejects the whole object
        // instead of falling back to off.
        QTest::newRow("sd of the wrong type") << base + uR"(,"sdVideo":"yes"})"_s << false << false << QString()
                                              << true;
        QTest::newRow("another kind") << uR"({"kind":"preset","hdVideo":true,"mp3Audio":true,"photos":true})"_s
                                      << false << false << QString() << true;
        QTest::newRow("an array") << u"[]"_s << false << false << QString() << true;
    }
    void readsStoredOptions() {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        const auto options = TikTokDownloadOptions::tryFromJson(parseJsonLenient(json.toUtf8()));
        QCOMPARE(options.has_value(), readable);
        if (readable) {
            QFETCH(bool, sdVideo);
            QFETCH(QString, saveLocation);
            QFETCH(bool, libraryFolder);
            // The readable rows all build on the base text, where hdVideo is true.
            QVERIFY(options->hdVideo);
            QCOMPARE(options->sdVideo, sdVideo);
            QCOMPARE(options->saveLocation.value_or(QString()), saveLocation);
            QCOMPARE(options->createLibraryFolder, libraryFolder);
        }
    }

    void malformedLibraryFolderIsATypeError() {
        const Json value = parseJsonLenient(
            R"({"kind":"tiktok_outputs","hdVideo":true,"mp3Audio":false,"photos":false,"createLibraryFolder":"no"})");
        // A string here throws, whereas a malformed sdVideo gives an empty result and null is
        // accepted. A direct caller of tryFromJson has to expect both outcomes.
        QVERIFY_THROWS_EXCEPTION(Json::type_error, TikTokDownloadOptions::tryFromJson(value));
    }

    void resolvesExecutionOptions() {
        // Unusable text is reported as an empty result, not as an exception: a value that is not
        // an object, text that is not JSON, and an object that is neither an outputs record nor a
        // preset.
        QVERIFY(!TikTokExecutionOptionsResolver::tryResolve(u"[]"_s));
        QVERIFY(!TikTokExecutionOptionsResolver::tryResolve(u"not json"_s));
        QVERIFY(!TikTokExecutionOptionsResolver::tryResolve(uR"({"name":"no resolution"})"_s));
        // A wrongly typed createLibraryFolder, which tryFromJson answers with a type error for
        // "no", must not escape from the resolver.
        QVERIFY(!TikTokExecutionOptionsResolver::tryResolve(
            uR"({"kind":"tiktok_outputs","hdVideo":true,"mp3Audio":false,"photos":false,"createLibraryFolder":1})"_s));

        // Without the outputs kind, an object that has maxResolution is taken as a plain preset
        // and paired with default options.
        const auto plain = TikTokExecutionOptionsResolver::tryResolve(uR"({"name":"Full HD","maxResolution":1080})"_s);
        QVERIFY(plain);
        QCOMPARE(plain->options, TikTokDownloadOptions{});
        QVERIFY(plain->preset);
        QCOMPARE(plain->preset->maxResolution, 1080);

        const QString outputs = uR"({"kind":"tiktok_outputs","hdVideo":false,"mp3Audio":true,"photos":false)"_s;
        const auto bare = TikTokExecutionOptionsResolver::tryResolve(outputs + u"}"_s);
        QVERIFY(bare && bare->options.mp3Audio && !bare->options.hdVideo);
        // An outputs record has no preset unless it carries one nested under advancedPreset.
        QVERIFY(!bare->preset);
        // A maxResolution of 0 still makes a valid preset; what counts is that the field is there.
        const auto withPreset =
            TikTokExecutionOptionsResolver::tryResolve(outputs + uR"(,"advancedPreset":{"name":"Audio","maxResolution":0}})"_s);
        QVERIFY(withPreset && withPreset->preset);
        QCOMPARE(withPreset->preset->name, u"Audio"_s);
    }

    void selectsQualities_data() {
        QTest::addColumn<QList<Quality>>("qualities");
        QTest::addColumn<TikTokDownloadOptions>("options");
        QTest::addColumn<QStringList>("expected");

        TikTokDownloadOptions defaults;
        TikTokDownloadOptions photosOnly;
        // Clears one flag only, so the row using it relies on photos being on by default.
        photosOnly.hdVideo = false;
        TikTokDownloadOptions sdOnly;
        sdOnly.hdVideo = false;
        sdOnly.photos = false;
        sdOnly.sdVideo = true;
        // Copied from sdOnly, so hdVideo and photos are already off and sdVideo has to be cleared
        // again.
        TikTokDownloadOptions mp3Only = sdOnly;
        mp3Only.sdVideo = false;
        mp3Only.mp3Audio = true;
        TikTokDownloadOptions everything;
        everything.sdVideo = everything.watermarkedVideo = everything.mp3Audio = true;

        // Plain numbered images come out under the tiktok photo locator. The all-images item
        // yields no photo and does not shift the numbering: the third item becomes photo 2.
        QTest::newRow("numbered photos around an all-images item")
            << QList<Quality>{quality(u"gallerydl:1"_s, MediaType::image), quality(u"gallerydl:all:2"_s, MediaType::image),
                              quality(u"gallerydl:2"_s, MediaType::image)}
            << photosOnly << QStringList{u"gallerydl:tiktok:photo:1"_s, u"gallerydl:tiktok:photo:2"_s};
        // The default options do not ask for a watermarked video, but it is the only one offered
        // and is taken rather than returning nothing.
        QTest::newRow("only a watermarked video")
            << QList<Quality>{quality(u"ytdlp:raw:download"_s, MediaType::video)} << defaults
            << QStringList{u"ytdlp:raw:download"_s};
        QTest::newRow("sd falls back to hd")
            << QList<Quality>{quality(u"gallerydl:tiktok:video:hd"_s, MediaType::video)} << sdOnly
            << QStringList{u"gallerydl:tiktok:video:hd"_s};
        // The m4a stream is listed first and still loses. A single audio is returned, not one for
        // each stream offered.
        QTest::newRow("the mp3 stream wins over bitrates")
            << QList<Quality>{quality(u"ytdlp:audio:m4a"_s, MediaType::audio), quality(u"ytdlp:audio:mp3"_s, MediaType::audio)}
            << mp3Only << QStringList{u"ytdlp:audio:mp3"_s};
        // The hd video is offered twice, first and last, and is selected once, in its first place.
        QTest::newRow("every variant, each once")
            << QList<Quality>{quality(u"gallerydl:tiktok:video:hd"_s, MediaType::video),
                              quality(u"gallerydl:tiktok:video:sd"_s, MediaType::video),
                              quality(u"gallerydl:tiktok:video:watermark"_s, MediaType::video),
                              quality(u"gallerydl:tiktok:audio"_s, MediaType::audio),
                              quality(u"gallerydl:tiktok:video:hd"_s, MediaType::video)}
            << everything
            << QStringList{u"gallerydl:tiktok:video:hd"_s, u"gallerydl:tiktok:video:sd"_s,
                           u"gallerydl:tiktok:video:watermark"_s, u"gallerydl:tiktok:audio"_s};
        // The watermarked item is listed first, so order does not decide. The text of the winner
        // contains the word watermark as well, so looking for that word alone would misjudge it.
        QTest::newRow("a clean video before a watermarked one")
            << QList<Quality>{quality(u"ytdlp:raw:download"_s, MediaType::video),
                              quality(u"ytdlp:best:mp4"_s, MediaType::video, u"Best (no watermark)"_s)}
            << sdOnly << QStringList{u"ytdlp:best:mp4"_s};
        // With every output wanted and nothing offered the list is empty; no locator is invented.
        QTest::newRow("nothing offered") << QList<Quality>{} << everything << QStringList{};
    }
    void selectsQualities() {
        QFETCH(QList<Quality>, qualities);
        QFETCH(TikTokDownloadOptions, options);
        QFETCH(QStringList, expected);
        VideoInfo info;
        info.availableQualities = qualities;
        QCOMPARE(locatorsOf(selectTikTokProfileQualities(info, options)), expected);
    }
};

KORVEL_TEST_CLASS(TikTokDownloadOptionsTest);
#include "tst_tiktok_download_options.moc"
