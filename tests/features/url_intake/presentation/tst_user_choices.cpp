/*
 * Tests what becomes of a user's choices beyond the download at hand: sheet overrides saved as
 * default settings, a remembered quality per platform, edits offered from a toast, and the stored
 * TikTok output profile. Most cases run a fake road: a video is registered under its URL, the URL
 * is set on the controller, a start is awaited, and then the recorded starts, toasts and saves are
 * checked. The prompter's chooser stands in for the sheet and has to be set before the step that
 * opens it. The settings and profile cases write to memory stores that can be told to refuse
 * writes.
 */
#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/url_intake/data/format_defaults_save.h"
#include "features/download_submission/data/tiktok_download_profile_repository.h"
#include "features/url_intake/presentation/settings_notifier_write_path.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "home_road_fixture.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <qcorofuture.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The real settings over a memory store that a test can make refuse writes.
struct RealSettings {
    QTemporaryDir downloads;
    DatasourceFixture data;
    KorvelBrand brand;
    // Declared after data and brand because its initializer uses both, and members are initialized
    // in declaration order.
    std::shared_ptr<SettingsRepositoryImpl> repository =
        std::make_shared<SettingsRepositoryImpl>(data.datasource, brand);
    std::shared_ptr<SettingsNotifier> notifier;

    RealSettings() {
        // Copied into the lambda below, so the callback keeps its own string and does not refer to
        // this constructor's local.
        const QString folder = downloads.path();
        notifier = std::make_shared<SettingsNotifier>(
            std::make_shared<SettingsStore>(), repository, [folder] { return folder; },
            [](const std::optional<QString>&) {});
        QFuture<void> loaded = notifier->initialized();
        // Blocks until the settings have loaded, so a test never reads state from before the load.
        // The future is passed as a parameter and not captured: a coroutine keeps its parameters
        // in its own frame, while captures would live in the temporary lambda.
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
    }
    const SettingsState& state() const { return notifier->state(); }
    // The format defaults written through the notifier's write path.
    QCoro::Task<bool> saveDefaults(DownloadConfig config) const {
        return saveFormatOverridesAsDefaults(std::make_shared<NotifierWritePath>(notifier), std::move(config));
    }
};

// A sheet choice of 720p that asks for its overrides to become the defaults.
DownloadConfig defaultsChoice(const VideoInfo& info) {
    DownloadConfig config;
    // Takes the last quality, so the media has to list at least one; with 1080p and 720p
    // registered this is 720p.
    config.selectedQualities = {info.availableQualities.last()};
    config.saveAsDefault = true;
    config.containerFormatOverride = ContainerFormatPreference::mkv;
    config.maxResolutionOverride = 720;
    config.subtitlesEnabled = true;
    config.subtitlesLanguages = QStringList{u"de"_s, u"fr"_s};
    // Already the setting: must not be flipped.
    config.downloadOptions.embedThumbnail = true;
    config.sponsorBlockCategories = QStringList{u"intro"_s};
    return config;
}

// Serves both as the typed URL and as the key of the registered media, so the two have to stay the
// same text.
const QString kVideo = u"https://vimeo.com/123456"_s;

} // namespace

class UserChoicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sheet choice marked "save as defaults" changes the settings that
    // its overrides name and no other, and the start still happens.
    void sheetChoiceBecomesTheDefaults() {
        // Declared before the road, whose save port holds a reference to it; locals are destroyed
        // in reverse order, so the settings outlive that port.
        RealSettings settings;
        // Precondition for the check further down: the override also says true, so a writer that
        // toggled the value instead of setting it would leave false.
        QVERIFY(settings.state().embedThumbnail);
        // A copy, not a reference: state() returns the live state, and comparing that with itself
        // would prove nothing.
        const SettingsState before = settings.state();
        FakeRoad road([&settings](FakeIntakePorts& services) {
            services.saveFormatDefaults = [&settings](DownloadConfig config) {
                return settings.saveDefaults(std::move(config));
            };
        });
        // Manual mode sends the start through the sheet, which is where the chooser supplies the
        // configuration.
        road.preset.useManualMode = true;
        road.media.insert(kVideo, media(kVideo, {quality(u"1080p"_s), quality(u"720p"_s)}));
        road.prompter->chooser = [](const VideoInfo& info) { return std::optional(defaultsChoice(info)); };
        road.controller->setUrlText(kVideo);
        waitTask(road.controller->startDownloadFromHeader());
        // Polled, because the start may be over before the defaults are written. The settings
        // checked after it are read just once, so they rely on being in place by the time the
        // sponsor categories are.
        QTRY_COMPARE(settings.state().sponsorBlockCategories, QStringList{u"intro"_s});
        QCOMPARE(road.starts.size(), 1);
        QVERIFY(settings.state().containerFormatPreference == ContainerFormatPreference::mkv);
        QCOMPARE(settings.state().maxResolution, 720);
        QVERIFY(settings.state().subtitlesEnabled);
        QCOMPARE(settings.state().subtitlesLanguages, (QStringList{u"de"_s, u"fr"_s}));
        QVERIFY(settings.state().embedThumbnail);
        // The choice overrides neither the metadata setting nor the codec, so both must equal the
        // copy taken earlier.
        QCOMPARE(settings.state().embedMetadata, before.embedMetadata);
        QVERIFY(settings.state().videoCodecPreference == before.videoCodecPreference);
        QVERIFY(!road.notices->toastKeys().contains(u"home.preferenceSaveFailed"_s));
        QVERIFY(road.prompter->toasts.isEmpty());
    }

    // The writer alone: the download selection is written unless the intent
    // is a technical stream; a refused write answers false.
    void writerFollowsTheOverrides() {
        RealSettings settings;
        DownloadConfig audio;
        audio.fileType = DownloadFileType::audio;
        audio.qualityIntent = DownloadQualityIntent::specific;
        QVERIFY(waitTask(settings.saveDefaults(audio)));
        QVERIFY(settings.state().defaultDownloadFileType == DownloadFileType::audio);
        QVERIFY(settings.state().defaultDownloadQualityIntent == DownloadQualityIntent::specific);

        DownloadConfig stream;
        stream.fileType = DownloadFileType::video;
        stream.qualityIntent = DownloadQualityIntent::technicalStream;
        QVERIFY(waitTask(settings.saveDefaults(stream)));
        // The save above answered true and carried the type video, yet the default is still audio
        // from the first save: a technical stream leaves the stored selection alone without
        // counting as a failure.
        QVERIFY(settings.state().defaultDownloadFileType == DownloadFileType::audio);

        // Switched on only now, since the two saves above have to succeed.
        settings.data.memory.backend->setRefuseWrites(true);
        DownloadConfig remux;
        // The opposite of the current setting, so that there is a real change to write and the
        // refusal can be met.
        remux.downloadOptions.forceRemux = !settings.state().forceRemux;
        QVERIFY(!waitTask(settings.saveDefaults(remux)));
    }

    // What the user hears when the defaults could not be kept: a refused
    // write and a failing writer both say so; a choice without overrides
    // writes nothing.
    void failedDefaultsAreReported_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("withOverrides");
        QTest::addColumn<bool>("failureShown");
        QTest::addColumn<int>("calls");
        QTest::newRow("held") << u"held"_s << true << false << 1;
        QTest::newRow("refused") << u"refused"_s << true << true << 1;
        QTest::newRow("throws") << u"throws"_s << true << true << 1;
        // The answer is irrelevant in this row, because the writer is expected to be called 0
        // times.
        QTest::newRow("no overrides") << u"held"_s << false << false << 0;
    }
    void failedDefaultsAreReported() {
        QFETCH(QString, answer);
        QFETCH(bool, withOverrides);
        QFETCH(bool, failureShown);
        QFETCH(int, calls);
        int asked = 0;
        FakeRoad road([&](FakeIntakePorts& services) {
            // The co_return makes this lambda a coroutine, so the exception thrown for "throws" is
            // carried by the returned task and surfaces where that is awaited, not at the call
            // itself.
            services.saveFormatDefaults = [&asked, answer](DownloadConfig) -> QCoro::Task<bool> {
                ++asked;
                if (answer == "throws"_L1) {
                    throw AppException::storage(u"disk full"_s);
                }
                co_return answer == "held"_L1;
            };
        });
        road.preset.useManualMode = true;
        road.media.insert(kVideo, media(kVideo, {quality(u"1080p"_s), quality(u"720p"_s)}));
        road.prompter->chooser = [withOverrides](const VideoInfo& info) {
            DownloadConfig config;
            config.selectedQualities = {info.availableQualities.first()};
            // Set in every row; only the presence of an override decides whether the writer is
            // asked.
            config.saveAsDefault = true;
            if (withOverrides) {
                config.fpsOverride = FpsPreference::prefer60;
            }
            return std::optional(config);
        };
        road.controller->setUrlText(kVideo);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        // The download starts even when the defaults fail. Waiting for the controller to go idle
        // lets the save and its report finish before the calls and toasts are counted.
        QTRY_VERIFY(!road.controller->isBusy());
        QCOMPARE(asked, calls);
        QCOMPARE(road.notices->toastKeys().contains(u"home.preferenceSaveFailed"_s), failureShown);
        QVERIFY(road.prompter->toasts.isEmpty());
    }

    // The saved-preference toast's "Edit" makes the sheet's choice the
    // platform's remembered one; nothing else starts.
    void savedPreferenceToastEditsThePreference() {
        QList<PlatformQualityPreference> saved;
        PlatformQualityPreference remembered;
        remembered.platform = VideoPlatform::vimeo;
        remembered.qualityText = u"720p"_s;
        FakeRoad road([&](FakeIntakePorts& services) {
            services.platformPreference = [remembered](VideoPlatform platform) {
                // Answers for Vimeo only; other platforms get an empty optional, meaning nothing
                // is remembered.
                return platform == VideoPlatform::vimeo ? std::optional(remembered) : std::nullopt;
            };
            services.savePlatformPreference =
                [&saved](PlatformQualityPreference choice) -> QCoro::Task<void> {
                saved.append(choice);
                co_return;
            };
        });
        // A preset for another site leaves the decision to the remembered choice.
        road.preset.currentConfig.platformScope = u"youtube"_s;
        road.media.insert(kVideo, media(kVideo, {quality(u"1080p"_s), quality(u"720p"_s)}));
        road.controller->setUrlText(kVideo);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        // 720p is the remembered quality, while 1080p is listed first, so this shows that the
        // preference made the decision.
        QCOMPARE(road.starts.first().quality.qualityText, u"720p"_s);
        QVERIFY(road.prompter->toastActions.contains(u"home.autoDownloading"_s));
        QCOMPARE(road.prompter->sheetsOpened, 0);

        // Set after the first start, which must not open a sheet. It picks the first quality,
        // 1080p, so the saved choice differs from the remembered 720p.
        road.prompter->chooser = [](const VideoInfo& info) {
            DownloadConfig config;
            config.selectedQualities = {info.availableQualities.first()};
            config.containerFormatOverride = ContainerFormatPreference::webm;
            return std::optional(config);
        };
        // The contains() check above matters: for a missing key value() would return an empty
        // function, and calling that throws.
        road.prompter->toastActions.value(u"home.autoDownloading"_s)();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().qualityText, u"1080p"_s);
        QCOMPARE(saved.first().containerFormat, std::optional(u"webm"_s));
        QTRY_VERIFY(road.notices->toastKeys().contains(u"home.preferenceSaved"_s));
        // The exact list shows that the confirmation went through the notices and that the
        // prompter raised no second toast.
        QCOMPARE(road.prompter->toastKeys(), QStringList{u"home.autoDownloading"_s});
        QCOMPARE(road.starts.size(), 1);
    }

    // The active preset's toast "Edit" replaces the preset's download with
    // the sheet's choice while it runs; a finished one is left alone.
    void presetToastEditReplacesAnUnfinishedDownload_data() {
        QTest::addColumn<bool>("finished");
        QTest::newRow("running") << false;
        QTest::newRow("finished") << true;
    }
    void presetToastEditReplacesAnUnfinishedDownload() {
        QFETCH(bool, finished);
        QList<qint64> cancelled;
        QList<qint64> purged;
        FakeRoad road([&](FakeIntakePorts& services) {
            services.cancelDownload = [&cancelled](qint64 id) -> QCoro::Task<void> {
                cancelled.append(id);
                co_return;
            };
            services.purgeDownload = [&purged](qint64 id) -> QCoro::Task<void> {
                purged.append(id);
                co_return;
            };
        });
        road.media.insert(kVideo, media(kVideo, {quality(u"1080p"_s), quality(u"720p"_s)}));
        road.controller->setUrlText(kVideo);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        // The preset takes 1080p; the chooser below takes the last quality, 720p, so the two
        // starts can be told apart.
        QCOMPARE(road.starts.first().quality.qualityText, u"1080p"_s);
        QVERIFY(road.prompter->toastActions.contains(u"home.autoDownloadingByPreset"_s));
        QTRY_VERIFY(!road.controller->isBusy());
        // Copied before the edit starts a second download, so it still names the preset's own row
        // afterwards.
        const qint64 presetRow = road.fixture.store->rows.last().id;
        if (finished) {
            road.fixture.store->rows.last().status = DownloadStatus::completed;
            // The status was changed in place, which nobody is told of until the rows are emitted.
            road.fixture.store->emitRows();
        }

        road.prompter->chooser = [](const VideoInfo& info) {
            DownloadConfig config;
            config.selectedQualities = {info.availableQualities.last()};
            return std::optional(config);
        };
        road.prompter->toastActions.value(u"home.autoDownloadingByPreset"_s)();
        // Both rows expect a second start; only the treatment of the first download differs.
        QTRY_COMPARE(road.starts.size(), 2);
        QCOMPARE(road.starts.last().quality.qualityText, u"720p"_s);
        // While running, exactly the preset's row is cancelled; once completed, the list has to be
        // empty.
        QCOMPARE(cancelled, finished ? QList<qint64>{} : QList<qint64>{presetRow});
        // Purging follows cancelling: the same single id for the running download, none for the
        // finished one, whose result is kept.
        QCOMPARE(purged, cancelled);
    }

    // An edit offered by a controller that has gone does nothing.
    void editAfterDisposalDoesNothing() {
        FakeRoad road;
        road.media.insert(kVideo, media(kVideo, {quality(u"1080p"_s), quality(u"720p"_s)}));
        road.controller->setUrlText(kVideo);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        // Held as a copy, so the action can still be called after the controller is gone.
        const auto edit = road.prompter->toastActions.value(u"home.autoDownloadingByPreset"_s);
        QVERIFY(edit);
        // Two stages are tried: first the controller is disposed but still held by the road, then
        // the road's pointer is dropped as well. The action has to cope with both without opening
        // a sheet.
        road.controller->dispose();
        edit();
        road.controller.reset();
        edit();
        QCOMPARE(road.prompter->sheetsOpened, 0);
    }

    void profileReadsItsStoredForm_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hdVideo");
        QTest::addColumn<bool>("mp3Audio");
        QTest::addColumn<QString>("saveLocation");
        QTest::newRow("nothing") << QString() << true << false << QString();
        QTest::newRow("blank") << u"   "_s << true << false << QString();
        QTest::newRow("not json") << u"{oops"_s << true << false << QString();
        // The stored hdVideo is false but true is expected: an entry of another kind is ignored as
        // a whole and the defaults apply.
        QTest::newRow("other kind") << uR"({"kind":"preset","hdVideo":false})"_s << true << false
                                    << QString();
        QTest::newRow("no output")
            << uR"({"kind":"tiktok_outputs","hdVideo":false,"mp3Audio":false,"photos":false})"_s << true
            << false << QString();
        // The other fields are valid and ask for audio only, yet one flag of the wrong type
        // discards the whole profile, so hdVideo is back to true and mp3Audio to false.
        QTest::newRow("bad library flag")
            << uR"({"kind":"tiktok_outputs","hdVideo":false,"mp3Audio":true,"photos":false,"createLibraryFolder":"yes"})"_s
            << true << false << QString();
        // The one row whose stored values are taken over; each of the three expected values
        // differs from the defaults used above.
        QTest::newRow("audio to a folder")
            << uR"({"kind":"tiktok_outputs","version":2,"hdVideo":false,"mp3Audio":true,"photos":false,"saveLocation":"/music"})"_s
            << false << true << u"/music"_s;
    }
    void profileReadsItsStoredForm() {
        QFETCH(QString, stored);
        QFETCH(bool, hdVideo);
        QFETCH(bool, mp3Audio);
        QFETCH(QString, saveLocation);
        PreferenceEntries entries;
        // A null string means that no entry is stored at all, whereas the blank row stores its
        // three spaces. This keeps a missing entry and a blank one as separate cases.
        if (!stored.isNull()) {
            entries.emplace_back(TikTokDownloadProfileRepository::kKey, PreferenceValue(stored));
        }
        MemoryStore memory = makeMemoryStore(entries);
        const TikTokDownloadOptions options = TikTokDownloadProfileRepository(memory.store).load();
        QCOMPARE(options.hdVideo, hdVideo);
        QCOMPARE(options.mp3Audio, mp3Audio);
        QCOMPARE(options.saveLocation.value_or(QString()), saveLocation);
        // Without a store the repository still loads, and gives the default options.
        QCOMPARE(TikTokDownloadProfileRepository(nullptr).load(), TikTokDownloadOptions{});
    }

    // Apply stores first and then takes the options; a refused write
    // leaves the profile as it was.
    void profileAppliesOnlyWhatWasStored() {
        MemoryStore memory = makeMemoryStore();
        auto repository = std::make_shared<TikTokDownloadProfileRepository>(memory.store);
        TikTokDownloadProfileNotifier profile(repository);
        // Only three fields are set; the rest keep their defaults, which is why photos and
        // createLibraryFolder appear as true in the stored text below.
        TikTokDownloadOptions audio;
        audio.hdVideo = false;
        audio.mp3Audio = true;
        audio.saveLocation = u"/music"_s;
        waitTask(profile.apply(audio));
        QCOMPARE(profile.options(), audio);
        // A second repository reads the store afresh, so this proves the write and not just what
        // the notifier holds in memory.
        QCOMPARE(TikTokDownloadProfileRepository(memory.store).load(), audio);
        const Json stored =
            parseJsonLenient(memory.store->getString(TikTokDownloadProfileRepository::kKey)->toUtf8());
        // Compared as text, so field names, field order and the version number are all fixed;
        // changing any of them in the stored form fails here.
        QCOMPARE(
            QString::fromStdString(stored.dump()),
            uR"({"kind":"tiktok_outputs","version":2,"hdVideo":false,"sdVideo":false,"watermarkedVideo":false,)"
            uR"("mp3Audio":true,"photos":true,"saveLocation":"/music","createLibraryFolder":true})"_s);

        memory.backend->setRefuseWrites(true);
        // Default options differ from the audio ones, for instance in hdVideo, so taking them
        // despite the refusal would show in the last check.
        TikTokDownloadOptions video;
        // The refused write has to reach the caller as an AppException and not pass silently.
        QVERIFY(errorIs<AppException>(failureOf(profile.apply(video))));
        QCOMPARE(profile.options(), audio);
    }
};

KORVEL_TEST_CLASS(UserChoicesTest);
#include "tst_user_choices.moc"
