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
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)

using namespace korvel;

// The picture behind AppCachedImage, loaded from files and from a local web
// server through the application's image cache.
class CachedImageSurfaceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_picturePath;
    QByteArray m_png;
    test::LocalHttpServer m_server;
    test::TestLatch m_slowPicture;
    QQmlEngine m_engine;
    std::unique_ptr<test::LoopbackImageCache> m_images;

    std::unique_ptr<CachedImageSurface> create(const QString& url, QSize decodeSize) {
        QQmlComponent component(&m_engine);
        component.setData("import Korvel.Ui.Core\nCachedImageSurface {}", QUrl());
        std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{"url", url}, {"decodeSize", decodeSize}}));
        if (!object)
            qWarning() << component.errors();
        return std::unique_ptr<CachedImageSurface>(qobject_cast<CachedImageSurface*>(object.release()));
    }

    QString web(const char* path) const { return m_server.baseUrl() + QLatin1String(path); }

private Q_SLOTS:
    void initTestCase() {
        m_images = std::make_unique<test::LoopbackImageCache>(m_scratch.filePath(QStringLiteral("images")));
        m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(QColor(0x1D, 0x4E, 0xD8));
        m_picturePath = m_scratch.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(m_picturePath));
        QFile note(m_scratch.filePath(QStringLiteral("note.png")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("a note, not a picture");
        note.close();
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));

        const std::string png = m_png.toStdString();
        m_server.server().Get("/picture.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png, "image/png");
        });
        m_server.server().Get("/slow.png", [this, png](const httplib::Request&, httplib::Response& res) {
            m_slowPicture.wait();
            res.set_content(png, "image/png");
        });
        m_server.server().Get("/page.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "text/html");
        });
        // Larger than any thumbnail may be: refused before it is decoded.
        m_server.server().Get("/huge.png", [png](const httplib::Request&, httplib::Response& res) {
            std::string body = png;
            body.resize(size_t(AppImageCache::Settings{}.maxBytes) + 1);
            res.set_content(body, "image/png");
        });
        m_server.start();
    }
    void cleanupTestCase() {
        m_slowPicture.open();
        m_images.reset();
    }

    void loadsWithinTheDecodeBound_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSize>("decodeSize");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("file, both sides") << m_picturePath << QSize(96, 96) << QSize(96, 54);
        QTest::newRow("file URI") << QUrl::fromLocalFile(m_picturePath).toString() << QSize(160, 90)
                                  << QSize(160, 90);
        QTest::newRow("web, width only") << web("/picture.png") << QSize(240, 0) << QSize(240, 135);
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
        QCOMPARE(surface->status(), CachedImageSurface::Error);
    }

    // A changed address keeps the previous picture on screen until the new one is ready.
    void aChangedAddressKeepsThePreviousPictureWhileItLoads() {
        const auto surface = create(m_picturePath, QSize(96, 54));
        QVERIFY(surface);
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        surface->setUrl(web("/slow.png"));
        QCOMPARE(surface->status(), CachedImageSurface::Loading);
        QVERIFY(surface->hasImage());
        m_slowPicture.open();
        QTRY_COMPARE(surface->status(), CachedImageSurface::Ready);
        QCOMPARE(surface->decodedSize(), QSize(96, 54));
    }
};

KORVEL_TEST_CLASS(CachedImageSurfaceTest);
#include "tst_cached_image_surface.moc"
