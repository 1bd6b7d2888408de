/*
 * Runs a settings notifier over an in-memory preference backend whose writes can be refused, or
 * held and answered one by one, and checks that the shown state, the stored values and the save
 * markers agree afterwards. A change goes from the notifier through the repository to the backend,
 * and the answer decides whether the shown value stays or is taken back. Tests that hold writes
 * must switch holding on first, start the changes, answer them, and then wait for the tasks, since
 * waiting on an unanswered write would not return.
 */
#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/settings_notifier.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcorofuture.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;
namespace K = Settings;

namespace {
// The order of the members matters: the repository is built from data and brand, and the notifier,
// declared last, is destroyed first. The proxy callback captures this, so the fixture has to stay
// where it was built.
struct NotifierFixture {
    QTemporaryDir downloads;
    DatasourceFixture data;
    KorvelBrand brand;
    std::shared_ptr<SettingsRepositoryImpl> repository;
    // Every call of the proxy callback in order. An empty optional means that no proxy is to be
    // used.
    QList<std::optional<QString>> appliedProxies;
    // Kept by the fixture as well as handed to the notifier, so that a test can build a second
    // notifier over the same store or look into it directly.
    std::shared_ptr<SettingsStore> held = std::make_shared<SettingsStore>();
    std::unique_ptr<SettingsNotifier> notifier;

    explicit NotifierFixture(PreferenceEntries initial = {})
        : data(std::move(initial))
        , repository(std::make_shared<SettingsRepositoryImpl>(data.datasource, brand)) {
        // The path is copied into the callback, which therefore does not refer back to the
        // fixture.
        const QString folder = downloads.path();
        notifier = std::make_unique<SettingsNotifier>(
            held, repository, [folder] { return folder; },
            [this](const std::optional<QString>& proxy) { appliedProxies.append(proxy); });
        // Waits for the first load, so a test starts with the stored values shown and the download
        // folder resolved. The future is passed as a parameter because a coroutine keeps its
        // parameters in its own frame.
        QFuture<void> loaded = notifier->initialized();
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
    }
    const SettingsState& state() const { return notifier->state(); }
    PreferenceStore& store() { return data.store(); }
    MemoryPreferenceBackend& backend() { return *data.memory.backend; }
};

// What the key holds in the store's view; invalid when it holds nothing.
QVariant storedValue(const PreferenceStore& store, const QString& key) {
    const OptionalPreference value = store.get(key);
    if (!value)
        return {};
    // The visitor wraps whichever type is held, so one comparison of QVariants serves flags,
    // numbers, texts and lists alike.
    return std::visit([](const auto& held) { return QVariant::fromValue(held); }, *value);
}

// Whether a fresh load reads the setting of the key as the notifier shows it.
bool loadsAsShown(NotifierFixture& f, const QString& key) {
    // Reads through the repository again without touching the notifier, which shows what the next
    // start of the program would see.
    const std::optional<SettingsState> loaded = QCoro::waitFor(f.repository->loadSettings());
    // Stays false when no setting has the key, when the matching one has no field, or when the
    // load gives nothing, so a mistyped key can't pass as a match.
    bool same = false;
    // The settings' fields are pointers to members of different types, hence the generic lambda.
    // Each comparison uses the field's own equality.
    K::forEachSetting([&](const auto& setting) {
        if (setting.key == key && setting.field)
            same = loaded && (*loaded).*setting.field == f.state().*setting.field;
    });
    return same;
}

} // namespace

// Each test builds its own fixture, so stored values, markers and held writes do not pass from one
// test to the next.
class SettingsNotifierTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchResolvesAndStoresTheDownloadFolder() {
        NotifierFixture f;
        QCOMPARE(f.state().downloadPath, f.downloads.path());
        QCOMPARE(f.store().getString(K::downloadPath), f.downloads.path());
        QVERIFY(f.state().videoCodecPreference == VideoCodecPreference::h264);
        // Storing the resolved folder at startup is not a save the person asked for, so the
        // markers start at 0 and later tests can compare them with plain counts.
        QCOMPARE(f.notifier->savedMarker(), 0);
        QCOMPARE(f.notifier->saveFailedMarker(), 0);
    }

    void refusedToggleIsTakenBack() {
        NotifierFixture f;
        f.backend().setRefuseWrites(true);
        QSignalSpy changes(f.notifier.get(), &StateNotifierBase::stateChanged);
        QCoro::waitFor(f.notifier->set(K::forceRemux, !f.notifier->state().forceRemux));
        // One change shows the new value before the backend has answered, and the second takes it
        // back: false, true, false.
        QCOMPARE(changes.size(), 2);
        QVERIFY(!f.state().forceRemux);
        // The refused value must not linger in the store's view either, where a later read would
        // find it.
        QVERIFY(!f.store().containsKey(K::forceRemux));
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        QCOMPARE(f.notifier->savedMarker(), 0);
    }

    void quickTogglesFirstRefusedSecondAccepted() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        // The setting starts as true, so the first call asks for false. The second reads the state
        // already changed by the first and asks for true again.
        auto first = f.notifier->set(K::embedChapters, !f.notifier->state().embedChapters);
        auto second = f.notifier->set(K::embedChapters, !f.notifier->state().embedChapters);
        QVERIFY(f.state().embedChapters);
        // Refusing the first write must not undo the second, which is newer and still waiting.
        f.backend().answer(0, false);
        settle();
        // Answered writes leave the queue, so index 0 now means the oldest one still held.
        f.backend().answer(0, true);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QVERIFY(f.state().embedChapters);
        QCOMPARE(f.store().getBool(K::embedChapters), true);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        QCOMPARE(f.notifier->savedMarker(), 1);
    }

    void writesByKeyOverEveryStorageKind_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // Invalid: the key holds nothing.
        QTest::addColumn<QVariant>("stored");
        // How many saves are reported. A row with 0 has a value that setValue takes but the
        // notifier then ignores, so nothing is written.
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("loadsAsShown");
        const QVariant nothing;
        QTest::newRow("switch") << K::forceRemux.key << QVariant(true) << QVariant(true) << 1 << true;
        // This switch waits for the backend before it shows the new value, unlike the one in the
        // row above.
        QTest::newRow("switch shown after the write")
            << K::minimizeToTray.key << QVariant(false) << QVariant(false) << 1 << true;
        QTest::newRow("number") << K::maxResolution.key << QVariant(720) << QVariant(qint64(720)) << 1
                                << true;
        // A real is taken for a number when it has no fraction: 7.0 is stored as 7, while 2.5 is
        // turned down in refusedByKey.
        QTest::newRow("number from a whole real")
            << K::maxRetries.key << QVariant(7.0) << QVariant(qint64(7)) << 1 << true;
        // The bound itself is still valid: 120 is saved here, and boundsAndClamps shows that 121
        // is not.
        QTest::newRow("number at its bound")
            << K::socketTimeout.key << QVariant(120) << QVariant(qint64(120)) << 1 << true;
        QTest::newRow("number below its bound is ignored")
            << K::maxConcurrentDownloads.key << QVariant(0) << nothing << 0 << true;
        QTest::newRow("number above its bound is ignored")
            << K::httpChunkSizeMb.key << QVariant(51) << nothing << 0 << true;
        // Some numbers are pulled to the nearest bound instead of being ignored: 2000 becomes
        // 1439, and in the next row 10 becomes 64.
        QTest::newRow("number clamped to its top")
            << K::quietHoursStart.key << QVariant(2000) << QVariant(qint64(1439)) << 1 << true;
        QTest::newRow("number clamped to its bottom")
            << K::quietHoursBandwidthKbps.key << QVariant(10) << QVariant(qint64(64)) << 1 << true;
        QTest::newRow("text") << K::subtitlesFormat.key << QVariant(u"vtt"_s) << QVariant(u"vtt"_s) << 1
                              << true;
        // Enums are stored as their names, and the name must match in case, as the refused "Dark"
        // shows.
        QTest::newRow("enum by name")
            << K::themeMode.key << QVariant(u"dark"_s) << QVariant(u"dark"_s) << 1 << true;
        QTest::newRow("optional text")
            << K::geoBypassCountry.key << QVariant(u"DE"_s) << QVariant(u"DE"_s) << 1 << true;
        // The state holds the empty text while the store holds nothing.
        QTest::newRow("empty optional text removes the key")
            << K::geoBypassCountry.key << QVariant(QString()) << nothing << 1 << false;
        // Null leaves the optional empty in the state too, so a fresh load agrees with it, unlike
        // the row with the empty text.
        QTest::newRow("null optional text removes the key")
            << K::geoBypassCountry.key << QVariant::fromValue(nullptr) << nothing << 1 << true;
        QTest::newRow("list") << K::subtitlesLanguages.key << QVariant(QStringList{u"de"_s, u"fr"_s})
                              << QVariant(QStringList{u"de"_s, u"fr"_s}) << 1 << true;
        // Arrays from QML arrive as QVariantList. They are taken when the entries are texts, and a
        // list of numbers is refused.
        QTest::newRow("list from a script array")
            << K::sponsorBlockCategories.key << QVariant(QVariantList{u"intro"_s})
            << QVariant(QStringList{u"intro"_s}) << 1 << true;
        // Entries are trimmed and empty ones dropped before they are joined: three entries go in
        // and two lines are stored.
        QTest::newRow("list kept as lines of text")
            << K::proxyList.key << QVariant(QStringList{u" http://a:1 "_s, QString(), u"http://b:2"_s})
            << QVariant(u"http://a:1\nhttp://b:2"_s) << 1 << true;
        // One bad entry turns the whole list away, so the valid address beside it is not stored
        // either.
        QTest::newRow("list with an invalid entry is ignored")
            << K::proxyList.key << QVariant(QStringList{u"http://a:1"_s, u"bad"_s}) << nothing << 0 << true;
    }
    void writesByKeyOverEveryStorageKind() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(int, saved);
        QFETCH(bool, loadsAsShown);
        // Starts with a country stored, so the rows that expect the key to be removed have
        // something to remove.
        NotifierFixture f({{K::geoBypassCountry, text("FR")}});
        // True means that the key is known and the type fits. It does not promise a write, as the
        // ignored rows show.
        QVERIFY(f.notifier->setValue(key, value));
        QTRY_COMPARE(f.notifier->savedMarker(), saved);
        // With 0 expected saves the wait above ends at once, so this gives an unwanted write the
        // time to show up before the store is read.
        settle();
        QCOMPARE(storedValue(f.store(), key), stored);
        QCOMPARE(f.notifier->saveFailedMarker(), 0);
        // The leading colons are needed because the fetched bool of the same name hides the
        // function here.
        QCOMPARE(::loadsAsShown(f, key), loadsAsShown);
    }

    void refusedByKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown key") << u"settings_no_such_thing"_s << QVariant(true);
        // Values are not converted between kinds: the text "true" is not a bool, just as 3 is not
        // a text further down.
        QTest::newRow("text for a switch") << K::forceRemux.key << QVariant(u"true"_s);
        QTest::newRow("fraction for a number") << K::maxRetries.key << QVariant(2.5);
        QTest::newRow("number for a text") << K::subtitlesFormat.key << QVariant(3);
        QTest::newRow("enum name in another case") << K::themeMode.key << QVariant(u"Dark"_s);
        QTest::newRow("numbers for a list") << K::subtitlesLanguages.key << QVariant(QVariantList{1, 2});
        QTest::newRow("null for a plain text") << K::subtitlesFormat.key << QVariant::fromValue(nullptr);
        QTest::newRow("setting nobody changes") << K::archiveEnabled.key << QVariant(true);
        // The file type belongs together with the quality intent and target, so it changes through
        // updateDefaultDownloadSelection and not by its key alone.
        QTest::newRow("part of the default selection")
            << K::defaultDownloadFileType.key << QVariant(u"audio"_s);
    }
    void refusedByKey() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        NotifierFixture f;
        const SettingsState before = f.state();
        // The fixture's start has already stored the download folder, so the saves are compared
        // with the count taken here and not with 0.
        const int saves = f.backend().saves();
        QVERIFY(!f.notifier->setValue(key, value));
        settle();
        QCOMPARE(f.backend().saves(), saves);
        QVERIFY(f.state() == before);
        // A refused key is reported by the returned false alone, and neither marker moves.
        QCOMPARE(f.notifier->savedMarker() + f.notifier->saveFailedMarker(), 0);
    }

    // Two writes of one key wait for the store at once; the answers come in
    // either order.
    void refusalDuringAnotherWriteOfTheKey_data() {
        QTest::addColumn<bool>("laterAnsweredFirst");
        // The answers are named in the order they are given. With laterAnsweredFirst set,
        // firstAnswer goes to the later write.
        QTest::addColumn<bool>("firstAnswer");
        QTest::addColumn<bool>("secondAnswer");
        QTest::addColumn<QString>("shownBetween");
        QTest::addColumn<QString>("shownAfter");
        // The setting starts as "srt", the earlier write asks for "vtt" and the later one for
        // "ass". Refusing the later one uncovers "vtt", which is still waiting and is then
        // accepted.
        QTest::newRow("later refused, earlier accepted") << true << false << true << u"vtt"_s << u"vtt"_s;
        // With both refused the state must return to the stored "srt", passing through "vtt" while
        // that write is still open.
        QTest::newRow("later refused, earlier refused") << true << false << false << u"vtt"_s << u"srt"_s;
        // The later write replaced "vtt", but that value has been refused by now, so its own
        // refusal must lead back to "srt".
        QTest::newRow("earlier refused, later refused") << false << false << false << u"ass"_s << u"srt"_s;
        // Accepting "vtt" must not show it over the newer "ass". It does become the value to
        // return to when "ass" is refused.
        QTest::newRow("earlier accepted, later refused") << false << true << false << u"ass"_s << u"vtt"_s;
        QTest::newRow("earlier refused, later accepted") << false << false << true << u"ass"_s << u"ass"_s;
    }
    void refusalDuringAnotherWriteOfTheKey() {
        QFETCH(bool, laterAnsweredFirst);
        QFETCH(bool, firstAnswer);
        QFETCH(bool, secondAnswer);
        QFETCH(QString, shownBetween);
        QFETCH(QString, shownAfter);
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto earlier = f.notifier->set(K::subtitlesFormat, u"vtt"_s);
        auto later = f.notifier->set(K::subtitlesFormat, u"ass"_s);
        // Writes of one key are sent without waiting for each other, so both are open at once.
        QCOMPARE(f.backend().heldWrites(), 2);
        f.backend().answer(laterAnsweredFirst ? 1 : 0, firstAnswer);
        // The store puts back what a refused write replaced; only the other
        // write is left waiting.
        for (settle(); f.backend().heldWrites() > 1; settle())
            f.backend().answer(1, true);
        QCOMPARE(f.state().subtitlesFormat, shownBetween);
        // One write is left after the loop, so index 0 is the right one whichever was answered
        // first.
        f.backend().answer(0, secondAnswer);
        // A refusal can start a further write that puts the old value back. It is held as well and
        // has to be accepted, or the waits below would not end.
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(earlier));
        QCoro::waitFor(std::move(later));
        QCOMPARE(f.state().subtitlesFormat, shownAfter);
        // Every refused write is counted, even when its value was no longer the one shown.
        QCOMPARE(f.notifier->saveFailedMarker(), int(!firstAnswer) + int(!secondAnswer));
    }

    // The refused value and the one shown are both "vtt", but they come from different calls. A
    // notifier that compared values alone would take back the third call's "vtt" together with the
    // first's.
    void refusedFirstWriteKeepsALaterOneOfTheSameValue() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto first = f.notifier->set(K::subtitlesFormat, u"vtt"_s);
        auto second = f.notifier->set(K::subtitlesFormat, u"ass"_s);
        auto third = f.notifier->set(K::subtitlesFormat, u"vtt"_s);
        f.backend().answer(0, false);
        settle();
        QCOMPARE(f.state().subtitlesFormat, u"vtt"_s);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCoro::waitFor(std::move(third));
        QCOMPARE(f.state().subtitlesFormat, u"vtt"_s);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        QCOMPARE(f.notifier->savedMarker(), 2);
    }

    void boundsAndClamps() {
        NotifierFixture f;
        // The values just outside the range on both sides, 0 and 11, are ignored, while 10 is
        // accepted further down.
        for (const int ignored : {0, 11})
            QCoro::waitFor(f.notifier->set(K::maxConcurrentDownloads, ignored));
        QCoro::waitFor(f.notifier->set(K::socketTimeout, 121));
        QCoro::waitFor(f.notifier->set(K::httpChunkSizeMb, 51));
        QVERIFY(!f.store().containsKey(K::maxConcurrentDownloads));
        // Covers all four calls above: an ignored number counts neither as a save nor, as the
        // table test shows, as a failure.
        QCOMPARE(f.notifier->savedMarker(), 0);
        QCoro::waitFor(f.notifier->set(K::maxConcurrentDownloads, 10));
        QCoro::waitFor(f.notifier->set(K::quietHoursStart, 2000));
        QCoro::waitFor(f.notifier->set(K::quietHoursBandwidthKbps, 10));
        QCOMPARE(f.store().getInt(K::maxConcurrentDownloads), 10);
        QCOMPARE(f.store().getInt(K::quietHoursStart), 1439);
        QCOMPARE(f.state().quietHoursBandwidthKbps, 64);
        // Counted at the backend, so the next call must not cause a write at all, which is
        // stricter than an unchanged marker.
        const int saves = f.backend().saves();
        QCoro::waitFor(f.notifier->set(K::autoClipboardDetection, true));
        QCOMPARE(f.backend().saves(), saves);
    }

    void proxyUpdates() {
        NotifierFixture f;
        QCoro::waitFor(f.notifier->set(K::proxyUrl, QStringLiteral("http://u:pw@proxy:8080")));
        QCOMPARE(f.state().proxyUrl, QStringLiteral("http://u:pw@proxy:8080"));
        QCOMPARE(f.appliedProxies.last(), QStringLiteral("http://u:pw@proxy:8080"));
        // Text that is no proxy address is ignored and the earlier address stays in use.
        QCoro::waitFor(f.notifier->set(K::proxyUrl, QStringLiteral("not a proxy")));
        QCOMPARE(f.state().proxyUrl, QStringLiteral("http://u:pw@proxy:8080"));
        // Blank text is a request to clear the proxy: the state becomes empty, the callback gets
        // an empty optional and the key is removed.
        QCoro::waitFor(f.notifier->set(K::proxyUrl, QStringLiteral("   ")));
        QCOMPARE(f.state().proxyUrl, std::nullopt);
        QCOMPARE(f.appliedProxies.last(), std::nullopt);
        QVERIFY(!f.store().containsKey(K::proxyUrl));
        QCoro::waitFor(f.notifier->set(
            K::proxyList, {QString(), QStringLiteral(" http://a:1 "), QStringLiteral("http://b:2")}));
        QCOMPARE(f.state().proxyList,
                 QStringList({QStringLiteral("http://a:1"), QStringLiteral("http://b:2")}));
        QCoro::waitFor(f.notifier->set(K::proxyList, {QStringLiteral("http://c:3"), QStringLiteral("bad")}));
        QCOMPARE(f.state().proxyList.size(), 2);
    }

    // A default selection spans several keys but succeeds or fails as a whole. When one key is
    // refused, the others must end with their old values in the store and in the state.
    void refusedDefaultSelectionIsWrittenBack() {
        NotifierFixture f;
        const PortableQualityTarget target720{.fileType = DownloadFileType::video, .targetHeight = 720};
        QCoro::waitFor(f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::video, DownloadQualityIntent::specific, target720));
        // Just the target's key is refused. The file type and the intent could be written, and
        // would leave a mixed selection of audio with a 720 target if they were kept.
        f.backend().refuseWritesOfKey(K::defaultDownloadQualityTarget);
        QCoro::waitFor(f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::audio, DownloadQualityIntent::bestAvailable, std::nullopt));
        QCOMPARE(f.store().getString(K::defaultDownloadFileType), QStringLiteral("video"));
        QCOMPARE(f.store().getString(K::defaultDownloadQualityIntent), QStringLiteral("specific"));
        QVERIFY(f.state().defaultDownloadFileType == DownloadFileType::video);
        QVERIFY(f.state().defaultDownloadQualityTarget == target720);
        // The selection counts as one failure, however many keys it touches.
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
    }

    // Overlapping selections could mix their keys, so the second call waits until the first has
    // finished. Plain calls of set do not wait in this way.
    void defaultSelectionsRunOneAfterAnother() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto first = f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::audio, DownloadQualityIntent::bestAvailable, std::nullopt);
        auto second = f.notifier->updateDefaultDownloadSelection(
            DownloadFileType::image, DownloadQualityIntent::recommended, std::nullopt);
        // Only the first call's first write has started.
        QCOMPARE(f.backend().heldWrites(), 1);
        // Further writes begin as earlier ones are accepted, first the rest of the audio selection
        // and then the image one.
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(first));
        QCoro::waitFor(std::move(second));
        QCOMPARE(f.store().getString(K::defaultDownloadFileType), QStringLiteral("image"));
        // One save for each selection, not one for each key written.
        QCOMPARE(f.notifier->savedMarker(), 2);
    }

    void minimizeToTrayShowsOnlyAcceptedValues() {
        NotifierFixture f;
        f.backend().setRefuseWrites(true);
        QSignalSpy changes(f.notifier.get(), &StateNotifierBase::stateChanged);
        QCoro::waitFor(f.notifier->set(K::minimizeToTray, false));
        // A refused value is not shown even for a moment here, while refusedToggleIsTakenBack sees
        // two changes for an ordinary switch.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
    }

    void resetRefusedShowsWhatIsStored() {
        // Both stored values differ from the defaults, so the reset has something to change in
        // each of them.
        NotifierFixture f({{K::maxRetries, whole(7)}, {K::forceRemux, flag(true)}});
        QCOMPARE(f.state().maxRetries, 7);
        f.backend().refuseWritesOfKey(K::maxRetries);
        // The refusal comes back as an error, but the reset is not undone: forceRemux is back at
        // its default while maxRetries still shows the stored 7.
        const auto error = failureOf(f.notifier->resetToDefaults());
        QVERIFY(errorIs<AppException>(error));
        QCOMPARE(f.state().maxRetries, 7);
        QVERIFY(!f.state().forceRemux);
        QCOMPARE(f.notifier->saveFailedMarker(), 1);
        // The second reset gets through without any call that lifts the refusal, so
        // refuseWritesOfKey must not reach as far as this write.
        QCoro::waitFor(f.notifier->resetToDefaults());
        QCOMPARE(f.state().maxRetries, 5);
        // The folder is resolved again after a reset and does not end up empty.
        QCOMPARE(f.state().downloadPath, f.downloads.path());
        QCOMPARE(f.appliedProxies.last(), std::nullopt);
    }

    void disposedNotifierIgnoresLateAnswers() {
        NotifierFixture f;
        f.backend().setHoldWrites(true);
        auto pending = f.notifier->set(K::subtitlesEnabled, !f.notifier->state().subtitlesEnabled);
        // Disposing comes between the change and its answer. The refusal then finds nobody to show
        // it to, so the state keeps the switched value and the failure is not counted.
        f.notifier->dispose();
        f.backend().answer(0, false);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(pending));
        QVERIFY(f.state().subtitlesEnabled);
        QCOMPARE(f.notifier->saveFailedMarker(), 0);
    }

    // A notifier built over the same store takes it over: the disposed one
    // it replaced still writes through, but shows nothing there.
    void aReplacedNotifierLeavesTheStoreAlone() {
        NotifierFixture f;
        // The old notifier must be disposed before the next one is built, since both work on the
        // same held store.
        f.notifier->dispose();
        const QString folder = f.downloads.path();
        SettingsNotifier next(
            f.held, f.repository, [folder] { return folder; }, [](const std::optional<QString>&) {});
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(next.initialized()));
        // Remembered before the write, so the checks below can tell the old value from the one the
        // disposed notifier stores.
        const bool shown = f.held->settings().subtitlesEnabled;
        // The call still reports success, because the write itself is accepted.
        QVERIFY(QCoro::waitFor(f.notifier->set(K::subtitlesEnabled, !shown)));
        QCOMPARE(f.store().getBool(K::subtitlesEnabled), std::optional<bool>(!shown));
        // The preference now holds the new value, but the shared state and the new notifier keep
        // the old one until something loads it again.
        QCOMPARE(f.held->settings().subtitlesEnabled, shown);
        QCOMPARE(next.state().subtitlesEnabled, shown);
    }

    void notifierDestroyedWhileASaveIsInFlight() {
        NotifierFixture f;
        // The notifier is the repository's last owner: the save in flight
        // must keep it until the store has answered.
        f.repository.reset();
        f.backend().setHoldWrites(true);
        auto refused = f.notifier->set(K::subtitlesEnabled, !f.notifier->state().subtitlesEnabled);
        auto proxy = f.notifier->set(K::proxyUrl, QStringLiteral("http://proxy:8080"));
        // Destroys the notifier with two writes open. Their tasks must finish without reaching
        // into it, one after a refusal and one after an acceptance.
        f.notifier.reset();
        f.backend().answer(0, false);
        acceptHeldWrites(f.backend());
        QCoro::waitFor(std::move(refused));
        QCoro::waitFor(std::move(proxy));
        QVERIFY(!f.store().containsKey(K::subtitlesEnabled));
        // The accepted write still arrives in the store, although nobody is left to show it.
        QCOMPARE(f.store().getString(K::proxyUrl), QStringLiteral("http://proxy:8080"));
        // The callback belongs to the destroyed notifier and must not run for the late answer. The
        // list is empty also because startup without a stored proxy does not call it.
        QVERIFY(f.appliedProxies.isEmpty());
    }

    void unchangedStateIsNotPublished() {
        NotifierFixture f;
        QSignalSpy changes(f.notifier.get(), &StateNotifierBase::stateChanged);
        QCoro::waitFor(f.notifier->set(K::maxRetries, f.state().maxRetries));
        QCOMPARE(changes.size(), 0);
        QCoro::waitFor(f.notifier->set(K::maxRetries, 7));
        // The value is published when it is set, and the acceptance that follows does not publish
        // it a second time.
        QCOMPARE(changes.size(), 1);
    }

    // The state keeps the empty text while the key is gone, so the two differ until the next load.
    void geoBypassCountryEmptyRemovesTheKey() {
        NotifierFixture f({{K::geoBypassCountry, text("DE")}});
        QCoro::waitFor(f.notifier->set(K::geoBypassCountry, QString()));
        QCOMPARE(f.state().geoBypassCountry, QString());
        QVERIFY(!f.store().containsKey(K::geoBypassCountry));
    }
};

KORVEL_TEST_CLASS(SettingsNotifierTest);

#include "tst_settings_notifier.moc"
