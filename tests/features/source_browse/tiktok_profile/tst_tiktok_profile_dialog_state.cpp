/*
 * Exercises the state behind the dialog by calling its edits and reading back the draft and the
 * values derived from it; no ports, timers or tasks take part. Outputs are written as strings of
 * five flags, which withOutputs() turns into options and outputs() turns back, and catalogOf()
 * makes a post from a list of selectors. Each test or data row builds its own state, so no order
 * between them matters.
 */
#include "features/source_browse/presentation/tiktok_profile/tiktok_profile_dialog_state.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Selectors = QList<TikTokMediaSelector>;
using S = TikTokMediaSelector;

// The outputs of options as "hd sd wm mp3 photos" flags, e.g. "10001".
QString outputs(const TikTokDownloadOptions& o)
{
    QString flags;
    // withOutputs() reads the flags by position, so this order and its indexes must change
    // together.
    for (const bool on : {o.hdVideo, o.sdVideo, o.watermarkedVideo, o.mp3Audio, o.photos})
        flags += on ? u'1' : u'0';
    return flags;
}

// Needs five characters. It sets all five flags, so defaults play no part: "10001" is HD video and
// photos.
TikTokDownloadOptions withOutputs(const QString& flags)
{
    TikTokDownloadOptions o;
    o.hdVideo = flags[0] == u'1';
    o.sdVideo = flags[1] == u'1';
    o.watermarkedVideo = flags[2] == u'1';
    o.mp3Audio = flags[3] == u'1';
    o.photos = flags[4] == u'1';
    return o;
}

TikTokPostCatalog catalogOf(const Selectors& selectors)
{
    TikTokPostCatalog catalog;
    catalog.postId = u"7350000000000000001"_s;
    int photo = 0;
    for (const S selector : selectors) {
        TikTokMediaVariant variant;
        variant.identity.selector = selector;
        // Photos are numbered from 1 in the order given and other kinds get no index: photo,
        // audio, photo gives 1, none, 2.
        if (selector == S::photo)
            variant.identity.photoIndex = ++photo;
        catalog.variants.append(variant);
    }
    return catalog;
}

} // namespace

// The macro specialises a Qt template, so it has to stand outside any namespace and before the
// tables that use these types as columns.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The editing rules of the TikTok profile dialog, without a window.
class TikTokProfileDialogStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outputBoxes_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<bool>>("value");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        QTest::newRow("adds sd") << u"10001"_s << u"sd-video"_s << std::optional<bool>(true) << u"11001"_s << true;
        QTest::newRow("drops photos") << u"10001"_s << u"photos"_s << std::optional<bool>(false) << u"10000"_s << true;
        // At least one output has to stay on, so clearing the only one is refused and reported as
        // no change.
        QTest::newRow("last output stays on")
            << u"00010"_s << u"mp3-audio"_s << std::optional<bool>(false) << u"00010"_s << false;
        // Read as off, the unset value would clear the last output here, so it is refused too.
        QTest::newRow("unset counts as off")
            << u"01000"_s << u"sd-video"_s << std::optional<bool>() << u"01000"_s << false;
        // With SD video still on, the same unset value does clear HD video.
        QTest::newRow("unset clears another")
            << u"11000"_s << u"hd-video"_s << std::optional<bool>() << u"01000"_s << true;
        QTest::newRow("watermarked") << u"10000"_s << u"watermarked-video"_s << std::optional<bool>(true)
                                     << u"10100"_s << true;
        QTest::newRow("unknown key") << u"10000"_s << u"gif"_s << std::optional<bool>(true) << u"10000"_s << false;
    }
    void outputBoxes()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(std::optional<bool>, value);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        TikTokDownloadOptions initial = withOutputs(before);
        // Set so that the check on saveLocation below shows that an edit of the outputs leaves it
        // alone.
        initial.saveLocation = u"/home/me/Clips"_s;
        TikTokProfileDialogState state(initial, {});
        QCOMPARE(state.setOutput(key, value), changed);
        QCOMPARE(outputs(state.draft()), after);
        QCOMPARE(state.draft().saveLocation, initial.saveLocation);
        // The expected count comes from the flags themselves: 11001 gives 3.
        QCOMPARE(state.chosenOutputCount(), int(after.count(u'1')));
    }

    // Photos count each photo variant; an output the post lacks adds nothing.
    void selectedFileCount_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<Selectors>("post");
        QTest::addColumn<bool>("hasPost");
        QTest::addColumn<int>("count");
        const Selectors photoPost{S::originalAudio, S::photo, S::photo, S::photo, S::photo,
                                  S::photo,         S::photo, S::photo};
        const Selectors videoPost{S::sdVideoNoWatermark, S::hdVideoNoWatermark, S::videoWithWatermark,
                                  S::originalAudio};
        QTest::newRow("7 photos and mp3") << u"00011"_s << photoPost << true << 8;
        // HD video is chosen but absent and adds nothing, so only the 7 photos count.
        QTest::newRow("hd on a photo post") << u"10001"_s << photoPost << true << 7;
        // All five outputs are chosen, but this post has four variants and no photo.
        QTest::newRow("all on a video post") << u"11111"_s << videoPost << true << 4;
        // An HD variant does not stand in for a missing SD one.
        QTest::newRow("sd missing") << u"01000"_s << Selectors{S::hdVideoNoWatermark} << true << 0;
        QTest::newRow("no post") << u"11111"_s << Selectors{} << false << 0;
    }
    void selectedFileCount()
    {
        QFETCH(QString, chosen);
        QFETCH(Selectors, post);
        QFETCH(bool, hasPost);
        QFETCH(int, count);
        TikTokProfileDialogState state(withOutputs(chosen), {});
        // Without a post nothing is loaded at all, which keeps that case apart from a post with an
        // empty catalog.
        if (hasPost)
            state.postLoaded(catalogOf(post));
        QCOMPARE(state.selectedFileCount(), count);
    }

    void offeredOutputsFollowSelectorOrder()
    {
        TikTokProfileDialogState state({}, {});
        QCOMPARE(state.offeredOutputs(), Selectors{});
        // Given out of order and with two photos; the answer lists each kind once and leaves out
        // the watermarked video this post lacks.
        state.postLoaded(catalogOf({S::photo, S::originalAudio, S::photo, S::sdVideoNoWatermark,
                                    S::hdVideoNoWatermark}));
        QCOMPARE(state.offeredOutputs(),
                 (Selectors{S::hdVideoNoWatermark, S::sdVideoNoWatermark, S::originalAudio, S::photo}));
    }

    void saveLocationLabel_data()
    {
        QTest::addColumn<std::optional<QString>>("saveLocation");
        QTest::addColumn<QString>("downloadFolder");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("effective");
        QTest::newRow("last folder") << std::optional<QString>(u" /home/me/Clips "_s) << u"/home/me/Downloads"_s
                                     << u"Clips"_s << u"/home/me/Clips"_s;
        // Nothing follows the last slash, so the label falls back to the whole text and is not
        // left empty.
        QTest::newRow("trailing slash is the whole text")
            << std::optional<QString>(u"/home/me/Clips/"_s) << QString() << u"/home/me/Clips/"_s
            << u"/home/me/Clips/"_s;
        QTest::newRow("blank takes the download folder") << std::optional<QString>(u"   "_s)
                                                         << u"/home/me/Downloads"_s << u"Downloads"_s
                                                         << u"/home/me/Downloads"_s;
        // With neither a save location nor a download folder the label still reads Downloads,
        // while the effective path stays empty.
        QTest::newRow("none and no folder") << std::optional<QString>() << QString() << u"Downloads"_s << QString();
        QTest::newRow("a plain name") << std::optional<QString>(u"Videos"_s) << QString() << u"Videos"_s
                                      << u"Videos"_s;
    }
    void saveLocationLabel()
    {
        QFETCH(std::optional<QString>, saveLocation);
        QFETCH(QString, downloadFolder);
        QFETCH(QString, label);
        QFETCH(QString, effective);
        TikTokDownloadOptions options;
        options.saveLocation = saveLocation;
        const TikTokProfileDialogState state(options, {});
        // The label is optional because a form still waiting for its destination has none; see
        // destinationReadiness.
        QCOMPARE(state.saveLocationLabel(downloadFolder), std::optional<QString>(label));
        QCOMPARE(state.effectiveSaveLocation(downloadFolder), effective);
    }

    void postStates()
    {
        TikTokProfileDialogState state({}, {});
        QCOMPARE(state.post(), TikTokProfileDialogState::Post::none);
        state.startLoadingPost();
        QCOMPARE(state.post(), TikTokProfileDialogState::Post::loading);
        state.postFailed();
        QCOMPARE(state.post(), TikTokProfileDialogState::Post::failed);
        // A failure is not final: the post can be loaded again from there.
        state.startLoadingPost();
        state.postLoaded(catalogOf({S::photo}));
        QCOMPARE(state.post(), TikTokProfileDialogState::Post::resolved);
    }

    // A library-folder brand waits for its destination before anything may be pressed.
    void destinationReadiness_data()
    {
        QTest::addColumn<bool>("usesLibraryFolders");
        QTest::addColumn<bool>("readyAtStart");
        QTest::newRow("korvel") << false << true;
        QTest::newRow("library folders") << true << false;
    }
    void destinationReadiness()
    {
        QFETCH(bool, usesLibraryFolders);
        QFETCH(bool, readyAtStart);
        TikTokDownloadOptions options;
        // Already set, and yet the waiting form gives no label for it. The loaded destination
        // later replaces it.
        options.saveLocation = u"/old"_s;
        TikTokProfileDialogState state(options, {true, false, usesLibraryFolders});
        QCOMPARE(state.canPress(), readyAtStart);
        QCOMPARE(state.saveLocationLabel(QString()).has_value(), readyAtStart);
        QCOMPARE(state.beginApplying(), readyAtStart);
        // The form without library folders has really started applying, so it is ended before the
        // next part. In the other row nothing was begun, and the call must do no harm.
        state.endApplying();
        state.destinationLoaded(u"/library/Downloads"_s);
        QCOMPARE(state.draft().saveLocation, std::optional<QString>(u"/library/Downloads"_s));
        QVERIFY(state.beginApplying());
        // One run at a time: a second start is refused while the first has not been ended.
        QVERIFY(!state.beginApplying());
        QVERIFY(!state.canPress());
    }

    void chosenFolderIsTrimmed()
    {
        TikTokProfileDialogState state({}, {});
        // A blank choice is refused and does not count as a chosen folder.
        QVERIFY(!state.chooseFolder(u"  "_s));
        QVERIFY(!state.saveLocationChosen());
        QVERIFY(state.chooseFolder(u" /media/clips "_s));
        QVERIFY(state.saveLocationChosen());
        QCOMPARE(state.draft().saveLocation, std::optional<QString>(u"/media/clips"_s));
    }

    void summaryNamesTheCollection_data()
    {
        QTest::addColumn<bool>("isDestination");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("toCollection");
        QTest::newRow("picker, folder on") << true << true << true;
        QTest::newRow("picker, folder off") << true << false << false;
        // The folder switch alone is not enough: the library folder must also be the form's
        // destination.
        QTest::newRow("post form") << false << true << false;
    }
    void summaryNamesTheCollection()
    {
        QFETCH(bool, isDestination);
        QFETCH(bool, folder);
        QFETCH(bool, toCollection);
        TikTokProfileDialogState state({}, {true, isDestination, false});
        state.setCreateLibraryFolder(folder);
        QCOMPARE(state.savesToCollection(), toCollection);
    }
};

KORVEL_TEST_CLASS(TikTokProfileDialogStateTest);
#include "tst_tiktok_profile_dialog_state.moc"
