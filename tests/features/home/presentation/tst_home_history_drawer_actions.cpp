/*
 * Checks which calls the history drawer makes on the home screen, and in which order, when entries
 * are downloaded again or opened with options. A recorder stands in for the home screen and turns
 * each action into one line of text, while addresses go through the real classifier. The tests
 * compare the whole list, so an extra, missing or reordered call fails them. The calls are made
 * before the action returns, so nothing has to be waited for.
 */
#include "features/home/presentation/home_history_drawer_actions.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Every call the actions make, in order, as one line each.
class DrawerHomeRecorder final : public HistoryDrawerHome {
public:
    explicit DrawerHomeRecorder(QStringList& calls)
        : m_calls(calls)
    {
    }
    // Classification is a query and leaves no line in the list, so the expected lists hold actions
    // alone.
    SmartInputType classify(const QString& url) const override { return m_classifier.classify(url); }
    void closeDrawer() override { m_calls << QStringLiteral("close"); }
    void setUrlText(const QString& url) override { m_calls << QStringLiteral("field ") + url; }
    void setCaptureTokens(const QString& url) override { m_calls << QStringLiteral("options ") + url; }
    void decide(VideoInfo info, QString url) override
    {
        // Passing both values to one arg call fills the placeholders in a single pass, so a
        // percent sequence inside the title cannot be taken for the second placeholder.
        m_calls << QStringLiteral("decide %1 %2").arg(info.title, url);
    }
    void startDownload() override { m_calls << QStringLiteral("start"); }
    void batch(QStringList urls) override { m_calls << QStringLiteral("batch ") + urls.join(QLatin1Char(',')); }

private:
    // Refers to the list in DrawerActionsRecorder, which has to outlive the actions made from it.
    QStringList& m_calls;
    UrlClassifierService m_classifier;
};

struct DrawerActionsRecorder {
    QStringList calls;

    // Each call builds new actions and a new recorder over the same list, so a test can clear the
    // list and go on with the next case.
    HomeHistoryDrawerActions actions() { return HomeHistoryDrawerActions(std::make_shared<DrawerHomeRecorder>(calls)); }
};

VideoInfo drawerHistoryEntry(const QString& url, bool withFormats)
{
    VideoInfo info;
    info.url = url;
    info.title = QStringLiteral("Clip");
    // One default quality is enough to make the entry count as having its formats.
    if (withFormats)
        info.availableQualities << Quality{};
    return info;
}

const QString kDrawerVideo = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
const QString kDrawerPlaylist = QStringLiteral("https://www.youtube.com/playlist?list=PL0123456789");

} // namespace

class HomeHistoryDrawerActionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneEntry_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withFormats");
        QTest::addColumn<bool>("forceOptions");
        QTest::addColumn<QStringList>("calls");
        // The empty text after "options " is part of the expectation: the capture tokens are still
        // set, but with no address.
        QTest::newRow("a video with its formats is decided at once")
            << kDrawerVideo << true << false
            << QStringList{"close", "field " + kDrawerVideo, "options ", "decide Clip " + kDrawerVideo};
        // The entry's address starts with two spaces and the expected calls do not, so this row
        // also covers trimming.
        QTest::newRow("more options on a video") << QStringLiteral("  ") + kDrawerVideo << true << true
                                                 << QStringList{"close", "field " + kDrawerVideo, "options " + kDrawerVideo,
                                                                "decide Clip " + kDrawerVideo};
        // Without formats there is nothing to decide on, so the download is started from the URL
        // field even though options were asked for.
        QTest::newRow("a video without formats is extracted")
            << kDrawerVideo << false << true << QStringList{"close", "field " + kDrawerVideo, "options " + kDrawerVideo, "start"};
        // Both flags are true here, yet the tokens get no address and the call is start, so being
        // a playlist outweighs both.
        QTest::newRow("a playlist never asks for options")
            << kDrawerPlaylist << true << true << QStringList{"close", "field " + kDrawerPlaylist, "options ", "start"};
        // Not even the drawer is closed for an address of spaces.
        QTest::newRow("a blank address does nothing") << QStringLiteral("  ") << true << true << QStringList{};
    }
    void oneEntry()
    {
        QFETCH(QString, url);
        QFETCH(bool, withFormats);
        QFETCH(bool, forceOptions);
        QFETCH(QStringList, calls);
        DrawerActionsRecorder r;
        const VideoInfo entry = drawerHistoryEntry(url, withFormats);
        if (forceOptions)
            r.actions().openWithOptions(entry);
        else
            r.actions().download({entry});
        QCOMPARE(r.calls, calls);
    }

    // Repeats and blanks drop out; one address left is one entry, several a
    // batch that leaves the URL field alone.
    void severalEntries()
    {
        const QString other = QStringLiteral("https://vimeo.com/76979871");
        DrawerActionsRecorder r;
        // Four entries become two addresses: the second equals the first once trimmed and the
        // third is empty. The batch keeps the order in which they were first seen.
        r.actions().download({drawerHistoryEntry(kDrawerVideo, false), drawerHistoryEntry(QStringLiteral(" ") + kDrawerVideo, true),
                                   drawerHistoryEntry(QString(), true), drawerHistoryEntry(other, true)});
        QCOMPARE(r.calls, (QStringList{"close", "options ", "batch " + kDrawerVideo + "," + other}));

        r.calls.clear();
        // The blank and the repeat leave one video. It is decided, not started, so the entry with
        // formats is the one used.
        r.actions().download({drawerHistoryEntry(QString(), true), drawerHistoryEntry(kDrawerVideo, true), drawerHistoryEntry(kDrawerVideo, false)});
        QCOMPARE(r.calls, (QStringList{"close", "field " + kDrawerVideo, "options ", "decide Clip " + kDrawerVideo}));

        r.calls.clear();
        r.actions().download({drawerHistoryEntry(QStringLiteral(" "), true)});
        QVERIFY(r.calls.isEmpty());
    }
};

KORVEL_TEST_CLASS(HomeHistoryDrawerActionsTest);
#include "tst_home_history_drawer_actions.moc"
