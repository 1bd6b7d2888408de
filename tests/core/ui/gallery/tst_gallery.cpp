#include "support/test_registry.h"

#include <algorithm>

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

// Loads the gallery of every shared component in each theme and direction
// and grabs it. With KORVEL_SCREENSHOT_DIR set, the PNGs are kept there.
class GalleryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_imagePath;
    QString m_outDir;

    std::unique_ptr<QQuickView> load(bool dark, bool highContrast, bool rtl, const QString& scene) {
        auto view = std::make_unique<QQuickView>();
        // Qt 6.4 does not look for modules under the resource prefix by itself.
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->setInitialProperties({{"dark", dark},
                                    {"highContrast", highContrast},
                                    {"rtl", rtl},
                                    {"scene", scene},
                                    {"imagePath", m_imagePath}});
        view->setSource(QUrl::fromLocalFile(qEnvironmentVariable("KORVEL_SOURCE_DIR") +
                                            QStringLiteral("/tests/core/ui/gallery/Gallery.qml")));
        if (view->status() != QQuickView::Ready) {
            qWarning() << view->errors();
            return nullptr;
        }
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        return view;
    }

    QImage grab(QQuickView& view, const QString& name) {
        // Asynchronous images finish loading, then one frame shows them.
        const auto loading = [&view] {
            const auto objects = view.rootObject()->findChildren<QObject*>();
            return std::any_of(objects.begin(), objects.end(), [](const QObject* object) {
                return object->inherits("QQuickImageBase") && object->property("status").toInt() == 2;
            });
        };
        [&] { QTRY_VERIFY(!loading()); }();
        QSignalSpy swapped(&view, &QQuickWindow::frameSwapped);
        view.update();
        [&] { QVERIFY(swapped.wait()); }();
        QImage image = view.grabWindow();
        image.save(QDir(m_outDir).filePath(name + QStringLiteral(".png")));
        return image;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_scratch.isValid());
        QImage picture(320, 180, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 320, 180);
        gradient.setColorAt(0, QColor(0x1D, 0x4E, 0xD8));
        gradient.setColorAt(1, QColor(0xF4, 0xA7, 0xB5));
        painter.fillRect(picture.rect(), gradient);
        painter.end();
        m_imagePath = m_scratch.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(m_imagePath));
        m_outDir = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR", m_scratch.path());
        QDir().mkpath(m_outDir);
    }

    void screenshots_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<QString>("scene");
        QTest::newRow("light-ltr") << false << false << false << QStringLiteral("page");
        QTest::newRow("dark-ltr") << true << false << false << QStringLiteral("page");
        QTest::newRow("hc-light-ltr") << false << true << false << QStringLiteral("page");
        QTest::newRow("hc-dark-ltr") << true << true << false << QStringLiteral("page");
        QTest::newRow("light-rtl") << false << false << true << QStringLiteral("page");
        QTest::newRow("dark-rtl") << true << false << true << QStringLiteral("page");
        QTest::newRow("hc-light-rtl") << false << true << true << QStringLiteral("page");
        QTest::newRow("dialogs-light-ltr") << false << false << false << QStringLiteral("dialogs");
        QTest::newRow("dialogs-dark-ltr") << true << false << false << QStringLiteral("dialogs");
    }
    void screenshots() {
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        QFETCH(bool, rtl);
        QFETCH(QString, scene);
        auto view = load(dark, highContrast, rtl, scene);
        QVERIFY(view);
        QMetaObject::invokeMethod(view->rootObject(), "openScene");
        const QImage image =
            grab(*view, QStringLiteral("gallery-") + QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(image.size(), QSize(1280, 960) * view->devicePixelRatio());
        // The page background is the theme's: dark themes give a dark corner
        // (a dialog's barrier darkens every corner).
        const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
        QCOMPARE(corner.lightness() < 128, dark || scene == QLatin1String("dialogs"));
    }
};

KORVEL_TEST_CLASS(GalleryTest);
#include "tst_gallery.moc"
