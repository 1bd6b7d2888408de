/*
 * Creates CachedImageSurface items through QML and checks their status, the size they decode to
 * and the colour they paint. A blue and a green picture tell whose image is on screen, so one
 * pixel is enough to look at. Web pictures go through one image cache that lives for the whole
 * class. Two server routes stop at latches, which keeps a load running while a test looks at the
 * surface. cleanupTestCase() has to open both latches before it waits for the downloads and drops
 * the cache.
 */
#include "core/ui/app_image_cache.h"
#include "core/ui/cached_image_surface.h"
#include "support/local_http_server.h"
#include "support/loopback_image_cache.h"
#include "support/test_latch.h"
#include "support/test_registry.h"

#include <httplib.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A statically linked QML plugin has to be named in the program; otherwise the import in create()
// would not find its module.
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)

using namespace korvel;

// The picture behind AppCachedImage, loaded from files and from a local web
// server through the application's image cache.
class CachedImageSurfaceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_picturePath;
    QString m_greenPath;
    QByteArray m_png;
    test::LocalHttpServer m_server;
    // Holds /slow.png until the test that loads it opens the latch, or cleanupTestCase() does if
    // that test ended early.
    test::TestLatch m_slowPicture;
    // Held until the end: a load that is still running.
    test::TestLatch m_heldPicture;
    // Numbers the addresses held() gives out, so that no two are the same.
    int m_held = 0;
    QQmlEngine m_engine;
    // Made in initTestCase() and dropped in cleanupTestCase(), after the last download has ended.
    std::unique_ptr<test::LoopbackImageCache> m_images;

    // The properties are set as part of creation, before the item is complete, as a QML
    // declaration would set them. The caller owns the result.
    std::unique_ptr<CachedImageSurface> create(const QString& url, QSize decodeSize, const QString& identity = {}) {
        QQmlComponent component(&m_engine);
        component.setData("import Korvel.Ui.Core\nCachedImageSurface {}", QUrl());
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"url", url}, {"decodeSize", decodeSize}, {"identity", identity}}));
        if (!object)
            qWarning() << component.errors();
        // A failed creation passes through as null, which the tests check before they use the
        // surface.
        return std::unique_ptr<CachedImageSurface>(qobject_cast<CachedImageSurface*>(object.release()));
    }

    QString web(const char* path) const { return m_server.baseUrl() + QLatin1String(path); }
    // The query makes each address a new one, so no earlier download can answer it. The server
    // matches the path alone, so all of them reach /held.png.
    QString held() { return m_server.baseUrl() + QStringLiteral("/held.png?%1").arg(++m_held); }

    // The colour at the middle of what the surface paints.
    static QColor painted(CachedImageSurface& surface) {
        // paint() is called directly, without a window or a rendered frame. The image starts out
        // transparent, so an alpha of 0 at the middle means that nothing was painted there.
        QImage frame(96, 54, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        surface.paint(&painter);
        return frame.pixelColor(48, 27);
    }
    // A surface of `identity` showing `url`, shown in a window, so that it
    // is polished as in a list.
    std::unique_ptr<CachedImageSurface> shown(QQuickWindow& window, const QString& identity, const QString& url) {
        auto surface = create(url, QSize(96, 54), identity);
        if (!surface)
            return {};
        surface->setSize(QSizeF(96, 54));
        // This places the surface in the window's scene but does not hand it over: the unique_ptr
        // still owns it.
        surface->setParentItem(window.contentItem());
        window.resize(96, 54);
        window.show();
        return surface;
    }

private Q_SLOTS:
    void initTestCase() {
        m_images = std::make_unique<test::LoopbackImageCache>(m_scratch.filePath(QStringLiteral("images")));
        // Modules built into the program's resources are found under this path.
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A 16:9 picture, so the sizes the tests expect, such as 96 x 54 and 240 x 135, are this
        // one scaled down.
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(QColor(0x1D, 0x4E, 0xD8));
        m_picturePath = m_scratch.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(m_picturePath));
        QImage green(320, 180, QImage::Format_RGB32);
        green.fill(QColor(0x16, 0xA3, 0x4A));
        m_greenPath = m_scratch.filePath(QStringLiteral("green.png"));
        QVERIFY(green.save(m_greenPath));
        // Named like a picture but holding text, so the file is found and only decoding can fail.
        QFile note(m_scratch.filePath(QStringLiteral("note.png")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("a note, not a picture");
        note.close();
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));

        // The handlers get copies of these bytes and so need not share m_png with the server's
        // threads.
        const std::string png = m_png.toStdString();
        m_server.server().Get("/picture.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        m_server.server().Get("/slow.png", [this, png](const httplib::Request&, httplib::Response& res) {
            // Keeps the request open, and the surface loading, until the latch is opened.
            m_slowPicture.wait();
            res.set_content(png, "image/png");
        });
        m_server.server().Get("/held.png", [this, png](const httplib::Request&, httplib::Response& res) {
            m_heldPicture.wait();
            res.set_content(png, "image/png");
        });
        m_server.server().Get("/page.png", [](const httplib::Request&, httplib::Response& res) {
            // A successful answer whose body is no picture: the download works and the failure
            // comes after it.
            res.set_content("<html>not a picture</html>", "text/html");
        });
        // Larger than any thumbnail may be: refused before it is decoded.
        m_server.server().Get("/huge.png", [png](const httplib::Request&, httplib::Response& res) {
            // Begins with a complete PNG and is padded to one byte over the default limit, so its
            // size is the reason it fails.
            std::string body = png;
            body.resize(size_t(AppImageCache::Settings{}.maxBytes) + 1);
            res.set_content(body, "image/png");
        });
        m_server.start();
    }
    // The latches open first: a handler still waiting would keep its download running and the
    // count would not reach 0.
    void cleanupTestCase() {
        m_slowPicture.open();
        m_heldPicture.open();
        QTRY_COMPARE(m_images->activeDownloads(), 0);
        m_images.reset();
    }

    void loadsWithinTheDecodeBound_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSize>("decodeSize");
        QTest::addColumn<QSize>("decoded");
        // The tighter side decides: 96/320 = 0.3 against 96/180 = 0.53, and 0.3 gives 96 x 54.
        QTest::newRow("file, both sides") << m_picturePath << QSize(96, 96) << QSize(96, 54);
        QTest::newRow("file URI") << QUrl::fromLocalFile(m_picturePath).toString() << QSize(160, 90)
                                  << QSize(160, 90);
        // A side of 0 sets no bound: 240/320 = 0.75, and 180 x 0.75 = 135.
        QTest::newRow("web, width only") << web("/picture.png") << QSize(240, 0) << QSize(240, 135);
        // A height of 400 would mean enlarging 180 more than twice; the picture keeps its own
        // size.
        QTest::newRow("web, never up") << web("/picture.png") << QSize(0, 400) << QSize(320, 180);
    }
    void loadsWithinTheDecodeBound() {
        QFETCH(QString, url);
        QFETCH(QSize, decodeSize);
        QFETCH(QSize, decoded);
        const auto surface = create(url, decodeSize);
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        QCOMPARE(surface->decodedSize(), decoded);
    }

    void failsWithoutAPicture_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("not a picture") << web("/page.png");
        // No route has this path, so the server answers 404.
        QTest::newRow("not found") << web("/gone.png");
        QTest::newRow("too large") << web("/huge.png");
        QTest::newRow("no server") << QStringLiteral("http://127.0.0.1:9/picture.png");
        QTest::newRow("file not a picture") << m_scratch.filePath(QStringLiteral("note.png"));
    }
    void failsWithoutAPicture() {
        QFETCH(QString, url);
        const auto surface = create(url, QSize(96, 54));
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), CachedImageSurface::Error);
        QVERIFY(!surface->hasImage());
    }

    // A missing file is known at once, so the fallback shows without a shimmer.
    void aMissingFileFailsAtOnce() {
        const auto surface = create(m_scratch.filePath(QStringLiteral("missing.png")), QSize(96, 54));
        QVERIFY(surface);
        // Compared without a wait: the error is already set when creation returns.
        QCOMPARE(surface->status(), CachedImageSurface::Error);
    }

    // A changed address of the same identity (a web thumbnail replaced by
    // the item's file) keeps the previous picture on screen, with no
    // shimmer, until the new one is ready; so does a changed bound.
    void aChangedAddressKeepsThePreviousPictureWhileItLoads() {
        QQuickWindow window;
        const auto surface = shown(window, QStringLiteral("clip-7"), m_picturePath);
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        // Half of the size before: 48/320 = 0.15, and 180 x 0.15 = 27. The file has to be decoded
        // again, so the status returns to Loading while the old image stays.
        surface->setDecodeSize(QSize(48, 27));
        QCOMPARE(surface->status(), CachedImageSurface::Loading);
        QVERIFY(surface->hasImage());
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);

        surface->setUrl(web("/slow.png"));
        QCOMPARE(surface->status(), CachedImageSurface::Loading);
        QVERIFY(surface->hasImage());
        // Still the blue of the file, although the address already names the web picture.
        QCOMPARE(painted(*surface), QColor(0x1D, 0x4E, 0xD8));
        m_slowPicture.open();
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        // The bound set before the change of address applies to the new picture too.
        QCOMPARE(surface->decodedSize(), QSize(48, 27));
    }

    // A list hands the surface to another row and sets that row's roles one
    // by one, identity and address in either order: the last row's picture
    // never shows, and a picture that is the new row's own shows by the next
    // polish.
    void aNewIdentityNeverShowsTheLastPicture_data() {
        QTest::addColumn<bool>("identityFirst");
        QTest::addColumn<bool>("addressDecoded");
        QTest::newRow("identity, then an address that loads") << true << false;
        QTest::newRow("an address that loads, then identity") << false << false;
        QTest::newRow("identity, then a decoded address") << true << true;
        QTest::newRow("a decoded address, then identity") << false << true;
    }
    void aNewIdentityNeverShowsTheLastPicture() {
        QFETCH(bool, identityFirst);
        QFETCH(bool, addressDecoded);
        const QColor green(0x16, 0xA3, 0x4A);
        QQuickWindow window;
        // Decodes the green picture in advance. The surface that did so is destroyed at the end of
        // this block, so only a decoded image kept outside it can serve the next one.
        if (addressDecoded) {
            const auto earlier = create(m_greenPath, QSize(96, 54));
            QVERIFY(earlier);
            QTRY_COMPARE(earlier->status(), CachedImageSurface::Ready);
        }
        const auto surface = shown(window, QStringLiteral("row-1"), m_picturePath);
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        QVERIFY(surface->hasImage());

        // /held.png is not answered before cleanupTestCase(), so that load cannot finish while the
        // checks below run.
        const QString next = addressDecoded ? m_greenPath : held();
        QSignalSpy changes(surface.get(), &CachedImageSurface::statusChanged);
        if (identityFirst) {
            // For now the surface has the new identity and the old address. The old picture must
            // be gone at once, before any polish and before the address changes.
            surface->setIdentity(QStringLiteral("row-2"));
            QVERIFY(!surface->hasImage());
            QCOMPARE(painted(*surface).alpha(), 0);
            surface->setUrl(next);
        } else {
            // Until the identity follows, this looks like a new address for the same row, which
            // would keep the old picture. The change of identity has to take it away.
            surface->setUrl(next);
            surface->setIdentity(QStringLiteral("row-2"));
        }
        QVERIFY(!changes.isEmpty());
        if (addressDecoded) {
            // Waits, since the picture may need the next polish to show. Green and not blue proves
            // that it is the new row's own.
            QTRY_VERIFY(surface->hasImage());
            QCOMPARE(painted(*surface), green);
            return;
        }
        QCOMPARE(surface->status(), CachedImageSurface::Loading);
        // Waits for the window to prepare a frame, so the checks below also hold after the surface
        // had its turn to be polished.
        QSignalSpy frames(&window, &QQuickWindow::afterAnimating);
        window.update();
        QTRY_VERIFY(!frames.isEmpty());
        QVERIFY(!surface->hasImage());
        QCOMPARE(painted(*surface).alpha(), 0);
    }

    // A row whose own picture is missing shows its second address; the
    // list hands the view to another such row: that row's second address.
    void aReusedViewFollowsTheSecondAddress() {
        QQmlComponent component(&m_engine);
        component.setData("import Korvel.Ui\nAppCachedImage { width: 96; height: 54 }", QUrl());
        // Keeps its %1 for later: arg(1) and arg(2) give two paths at which there is no file.
        const QString missing = m_scratch.filePath(QStringLiteral("missing-%1.png"));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{"url", missing.arg(1)}, {"fallbackUrl", m_picturePath}, {"identity", QStringLiteral("row-1")}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        // Finds the surface of the second address by ruling out both missing ones. It searches
        // anew on each call, so no pointer from before the switch is used after it.
        const auto second = [&]() -> CachedImageSurface* {
            for (auto* surface : view->findChildren<CachedImageSurface*>()) {
                if (surface->url() != missing.arg(1) && surface->url() != missing.arg(2))
                    return surface;
            }
            return nullptr;
        };
        QTRY_VERIFY(second() && second()->status() == CachedImageSurface::Ready);
        // The three properties change one by one, so for a while the new identity stands beside
        // the old row's addresses.
        view->setProperty("identity", QStringLiteral("row-2"));
        view->setProperty("url", missing.arg(2));
        view->setProperty("fallbackUrl", m_greenPath);
        QTRY_VERIFY(second());
        // second() would also return a surface still on the old row's second address, so this
        // comparison is what shows that it followed.
        QCOMPARE(second()->url(), m_greenPath);
        QCOMPARE(second()->identity(), QStringLiteral("row-2"));
    }

    // Two rows of the same picture: the new row's identity shows it again.
    void aNewIdentityOfTheSameAddressShowsItsPicture() {
        QQuickWindow window;
        const auto surface = shown(window, QStringLiteral("row-1"), m_picturePath);
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        // Only the identity changes. No new address follows to start a load, so the surface has to
        // bring the picture back by itself.
        surface->setIdentity(QStringLiteral("row-2"));
        QTRY_VERIFY(surface->hasImage());
        QCOMPARE(painted(*surface), QColor(0x1D, 0x4E, 0xD8));
        QCOMPARE(surface->status(), CachedImageSurface::Ready);
    }
};

KORVEL_TEST_CLASS(CachedImageSurfaceTest);
#include "tst_cached_image_surface.moc"
