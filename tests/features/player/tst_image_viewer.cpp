#include "features/player/presentation/floating_video_host.h"
#include "features/player/presentation/image_viewer_state.h"
#include "features/shell/shell_translations.h"
#include "playback_fixture.h"
#include "player_fixture.h"
#include "recording_desktop.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

// The image viewer: paging, zoom, keys, the chrome's timing, the details
// and the way to the file manager, and the screen as it is drawn.
class TstImageViewer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<ManualTimerSource> m_time;
    std::shared_ptr<RecordingDesktop> m_desktop;
    std::shared_ptr<RecordingHostWindow> m_window;
    // Counts closeRequested from viewers made by viewer(); init() sets it back to zero.
    int m_closed = 0;

    // Seven images, 3 of them in colour and the fourth missing from disk.
    DownloadEntity image(qint64 id) const
    {
        DownloadEntity d;
        d.id = id;
        // The fourth image is marked completed like the others, so its record looks the same
        // although no file is behind it.
        d.status = DownloadStatus::completed;
        d.savePath = m_dir.path();
        d.filename = QStringLiteral("photo_%1.png").arg(id);
        d.totalBytes = 2048;
        return d;
    }
    // Ids run from 1 and list positions from 0, so image n sits at index n - 1; the tests lean on
    // this offset throughout.
    QList<DownloadEntity> seven() const
    {
        QList<DownloadEntity> images;
        for (qint64 id = 1; id <= 7; ++id)
            images.append(image(id));
        return images;
    }
    std::unique_ptr<ImageViewerState> viewer(const DownloadEntity& first, QList<DownloadEntity> carousel = {})
    {
        // The viewer shares the test's clock, desktop and window, so a test can advance time or
        // change the desktop's answer after the viewer is built.
        auto viewer = std::make_unique<ImageViewerState>(
            first, std::move(carousel), ImageViewerState::Services{m_desktop, m_time, m_window});
        QObject::connect(viewer.get(), &ImageViewerState::closeRequested, [this] { ++m_closed; });
        return viewer;
    }
    // The horizontal scale the transformation applies.
    static double scaleOf(const ImageViewerState& state) { return state.transform().column(0).x(); }

private Q_SLOTS:
    void initTestCase()
    {
        installTranslations();
        for (qint64 id = 1; id <= 7; ++id) {
            // Leaves index 3 of the carousel without a file, which the folder and screen tests
            // rely on.
            if (id == 4)
                continue;
            QImage picture(320, 180, QImage::Format_RGB32);
            // The hues run from 50 to 350 and so stay under Qt's limit of 360. The strong
            // saturation lets the screen test tell a picture from its surroundings by counting
            // coloured pixels.
            picture.fill(QColor::fromHsv(int(id) * 50, 200, 220));
            QVERIFY(picture.save(image(id).savePath + QStringLiteral("/") + image(id).filename));
        }
    }
    void init()
    {
        // The clock source comes first because the host window is built from it.
        m_time = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        m_desktop = std::make_shared<RecordingDesktop>();
        m_window = std::make_shared<RecordingHostWindow>(m_time);
        m_closed = 0;
    }

    void theCarouselStartsAtTheOpenedImage_data()
    {
        QTest::addColumn<qint64>("opened");
        QTest::addColumn<int>("index");
        QTest::newRow("third") << qint64(3) << 2;
        // An opened image missing from the list falls back to index 0 and isn't added: the count
        // stays 7.
        QTest::newRow("not among them") << qint64(40) << 0;
    }
    void theCarouselStartsAtTheOpenedImage()
    {
        QFETCH(qint64, opened);
        QFETCH(int, index);
        const auto state = viewer(image(opened), seven());
        QCOMPARE(state->currentIndex(), index);
        QVERIFY(state->carousel());
        QCOMPARE(state->count(), 7);
        QCOMPARE(state->hintKey(), QStringLiteral("player.imageHintsCarousel"));
        const auto single = viewer(image(2));
        QVERIFY(!single->carousel());
        QCOMPARE(single->hintKey(), QStringLiteral("player.imageHintsSingle"));
    }

    // Each step adds or takes 0.5 from the zoom read back, which a scale
    // below 1 reads as 1, between 0.1 and 10; any pan is dropped.
    void zoomStepsByHalves_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<double>("scale");
        QTest::newRow("in") << QStringLiteral("+") << 1.5;
        QTest::newRow("in, in") << QStringLiteral("++") << 2.0;
        QTest::newRow("out") << QStringLiteral("-") << 0.5;
        // The first step goes from 1 to 0.5. The second reads that back as 1 and lands on 0.5
        // again, so stepping out never gets below it here.
        QTest::newRow("out, out") << QStringLiteral("--") << 0.5;
        // From 0.5, read back as 1, one step in gives 1.5 and not 1.
        QTest::newRow("out, in") << QStringLiteral("-+") << 1.5;
        // Twenty steps of 0.5 from 1 would reach 11, so this row meets the upper limit.
        QTest::newRow("in 20 times") << QStringLiteral("++++++++++++++++++++") << 10.0;
        QTest::newRow("panned, in") << QStringLiteral("p+") << 1.5;
    }
    void zoomStepsByHalves()
    {
        QFETCH(QString, steps);
        QFETCH(double, scale);
        const auto state = viewer(image(1));
        for (const QChar step : steps) {
            if (step == QLatin1Char('+'))
                state->zoomIn();
            else if (step == QLatin1Char('-'))
                state->zoomOut();
            else
                state->pan(30, 40);
        }
        QCOMPARE(scaleOf(*state), scale);
        // Column 3 of the matrix holds the translation, which must be zero even after the pan of
        // 30, 40.
        QCOMPARE(state->transform().column(3).toVector2D(), QVector2D(0, 0));
    }

    // A double tap doubles the image about the tapped point; a second one
    // fits it again, and so does a page change.
    void aDoubleTapZoomsAboutThePoint()
    {
        const auto state = viewer(image(1), seven());
        state->doubleTap(120, 80);
        QCOMPARE(state->zoom(), 2.0);
        // The tapped point has to map to itself. At twice the size x becomes 240, so a shift of
        // -120 brings it back to 120; likewise y needs -80.
        QCOMPARE(state->transform().map(QPointF(120, 80)), QPointF(120, 80));
        // Tapped elsewhere on purpose: the reset doesn't depend on the point.
        state->doubleTap(10, 10);
        QVERIFY(state->transform().isIdentity());
        state->zoomIn();
        state->goTo(1);
        QVERIFY(state->transform().isIdentity());
    }

    // Keys: what each does, which pass on, and every one shows the chrome.
    void keysPageZoomAndClose_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("zoom");
        QTest::newRow("left at the first") << 0 << int(Qt::Key_Left) << false << 0 << 1.0;
        QTest::newRow("left") << 3 << int(Qt::Key_Left) << true << 2 << 1.0;
        QTest::newRow("right at the last") << 6 << int(Qt::Key_Right) << false << 6 << 1.0;
        QTest::newRow("right") << 3 << int(Qt::Key_Right) << true << 4 << 1.0;
        QTest::newRow("plus") << 0 << int(Qt::Key_Plus) << true << 0 << 1.5;
        QTest::newRow("equals") << 0 << int(Qt::Key_Equal) << true << 0 << 1.5;
        // Minus is handled and zoom() still reports 1, since a scale below 1 reads as 1.
        QTest::newRow("minus") << 0 << int(Qt::Key_Minus) << true << 0 << 1.0;
        QTest::newRow("zero") << 0 << int(Qt::Key_0) << true << 0 << 1.0;
        QTest::newRow("a letter") << 0 << int(Qt::Key_A) << false << 0 << 1.0;
    }
    void keysPageZoomAndClose()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(bool, handled);
        QFETCH(int, index);
        QFETCH(double, zoom);
        // The row's start is an index, so 3 opens image 4.
        const auto state = viewer(image(start + 1), seven());
        // Hides the chrome first; otherwise the later visibility check would pass without the key
        // doing anything.
        m_time->advance(ImageViewerState::chromeHideDelay);
        QVERIFY(!state->chromeVisible());
        QCOMPARE(state->handleKey(key), handled);
        QVERIFY(state->chromeVisible());
        QCOMPARE(state->currentIndex(), index);
        QCOMPARE(state->zoom(), zoom);
        // None of the keys in the rows may close the viewer, so the count below comes from Escape
        // alone.
        QCOMPARE(m_closed, 0);
        QVERIFY(state->handleKey(Qt::Key_Escape));
        QCOMPARE(m_closed, 1);
    }

    // The chrome goes after 3 s without activity; activity restarts the
    // wait, and a tap toggles it.
    void theChromeFadesWhenNothingMoves()
    {
        const auto state = viewer(image(1), seven());
        m_time->advance(std::chrono::milliseconds(2900));
        QVERIFY(state->chromeVisible());
        // Restarts the wait at 2.9 s. The next check comes 5.8 s after opening and passes only
        // because of this call; 200 ms later the new wait has run to 3.1 s.
        state->showChrome();
        m_time->advance(std::chrono::milliseconds(2900));
        QVERIFY(state->chromeVisible());
        m_time->advance(std::chrono::milliseconds(200));
        QVERIFY(!state->chromeVisible());
        state->toggleChrome();
        QVERIFY(state->chromeVisible());
        state->toggleChrome();
        QVERIFY(!state->chromeVisible());
        // Once toggled off, the chrome must stay off, with no leftover timer bringing it back.
        m_time->advance(std::chrono::seconds(5));
        QVERIFY(!state->chromeVisible());
    }

    // The details of the third of seven, and a name without a dot.
    void theDetailsOfTheImage()
    {
        const auto state = viewer(image(3), seven());
        const QList<PlayerInfoRow> rows = state->imageInfo();
        // A carousel has one row more than a single image: the last, giving the position counted
        // from one.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].value, QStringLiteral("photo_3.png"));
        QCOMPARE(rows[3].value, QStringLiteral(".PNG"));
        QCOMPARE(rows[5].label, QStringLiteral("Image"));
        QCOMPARE(rows[5].value, QStringLiteral("3 of 7"));
        DownloadEntity bare = image(3);
        bare.filename = QStringLiteral("photo");
        // The temporary viewer is gone after this statement, so the rows are kept as a copy.
        // Without an extension the fourth row stays, with an empty value.
        const QList<PlayerInfoRow> single = viewer(bare)->imageInfo();
        QCOMPARE(single.size(), 5);
        QCOMPARE(single[3].value, QString());
    }

    // Show in folder selects the file, or opens its folder when the file is
    // gone; exit code 1 counts as shown, any other failure is a toast.
    void showInFolderFindsTheFileOrItsFolder()
    {
        const auto state = viewer(image(1), seven());
        state->showInFolder(0);
        QTRY_COMPARE(m_desktop->revealed, QStringList{image(1).savePath + QStringLiteral("/photo_1.png")});
        // Index 3 is the image without a file. It adds nothing to the revealed list, which is why
        // the next reveal makes two and not three.
        state->showInFolder(3);
        QTRY_COMPARE(m_desktop->opened, QStringList{image(4).savePath});
        m_desktop->answer = DesktopLaunchResult{false, 1, {}, false};
        state->showInFolder(0);
        QTRY_COMPARE(m_desktop->revealed.size(), 2);
        // An error that should not come can't be waited for, so pending events are run first to
        // give a late toast its chance to show up.
        QCoreApplication::processEvents();
        QVERIFY(m_window->errors.isEmpty());
        m_desktop->answer = DesktopLaunchResult{false, 3, QStringLiteral(" no file manager \n"), false};
        state->showInFolder(0);
        QTRY_COMPARE(m_window->errors.size(), 1);
        QVERIFY2(m_window->errors.first().contains(QStringLiteral("no file manager")), qPrintable(m_window->errors.first()));
    }

    // The screen over the window: the counter, paging, a missing image's
    // error view, and Escape closing it.
    void theScreenPagesAndCloses()
    {
        // This fixture brings its own view and host; of this class only the image records and
        // their files are used.
        PlaybackFixture app;
        app.host()->openImageViewer(image(3), seven());
        QTRY_VERIFY(app.item(QStringLiteral("image_viewer_screen")));
        QQuickItem* counter = app.item(QStringLiteral("image_viewer_counter"));
        QTRY_COMPARE(counter->property("text").toString(), QStringLiteral("3 / 7"));
        // Across the middle of the picture, the third image's colour.
        QTRY_VERIFY(colouredPixels(shoot(app.view, QStringLiteral("image_viewer_carousel")), QRect(300, 200, 360, 200)) > 300);
        QMetaObject::invokeMethod(app.item(QStringLiteral("image_viewer_next")), "clicked");
        QTRY_COMPARE(counter->property("text").toString(), QStringLiteral("4 / 7"));
        // Looked up afresh on each call because paging changes the current item, which can also be
        // null while the condition is retried.
        const auto currentPage = [&app] {
            return app.item(QStringLiteral("image_viewer_pages"))->property("currentItem").value<QQuickItem*>();
        };
        QTRY_VERIFY(currentPage() && findItem(currentPage(), QStringLiteral("image_viewer_show_in_folder"))->isVisible());
        // Retried until no coloured pixel is left in a strip 700 wide and 20 high, so a picture
        // still in view would keep it waiting.
        QTRY_COMPARE(colouredPixels(shoot(app.view, QStringLiteral("image_viewer_missing")), QRect(130, 150, 700, 20)), 0);
        QTest::keyClick(&app.view, Qt::Key_Escape);
        QTRY_VERIFY(!app.item(QStringLiteral("image_viewer_screen")));
        QVERIFY(!app.host()->imageViewer());

        // Opening again on the same host also shows that closing left it usable, this time without
        // a carousel.
        app.host()->openImageViewer(image(2));
        QTRY_VERIFY(app.item(QStringLiteral("image_viewer_screen")));
        // The counter and filmstrip exist for a single image too, but are hidden.
        QVERIFY(!app.item(QStringLiteral("image_viewer_counter"))->isVisible());
        QVERIFY(!app.item(QStringLiteral("image_viewer_filmstrip"))->isVisible());
        // The area holds 72,000 pixels, so more than 300 coloured ones is a loose bound that asks
        // for a drawn picture, not an exact layout.
        QTRY_VERIFY(colouredPixels(shoot(app.view, QStringLiteral("image_viewer_single")), QRect(300, 200, 360, 200)) > 300);
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file, not
// a header.
KORVEL_TEST_CLASS(TstImageViewer);
#include "tst_image_viewer.moc"
