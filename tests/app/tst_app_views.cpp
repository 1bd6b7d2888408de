#include "core/config/brand_config.h"
#include "support/test_registry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace korvel;

// The root view's own screens read the brand through the Brand singleton; a
// wrong asset address would leave them without the logo and still load.
class AppViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screensShowTheBrandMark_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("logo");
        QTest::newRow("splash") << QStringLiteral("AppStartupSplash.qml") << QStringLiteral("app-startup-splash-logo");
    }

    void screensShowTheBrandMark()
    {
        QFETCH(QString, file);
        QFETCH(QString, logo);
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(960, 600);
        // Qt 6.4 does not look for modules under the resource prefix by itself.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Korvel/App/") + file));
        QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().value(0).toString()));
        view.show();
        auto* image = view.rootObject()->findChild<QQuickItem*>(logo);
        QVERIFY(image);
        QVERIFY(image->property("source").toUrl().toString().contains(BrandConfig::current().id()));
        // Image.Ready
        QTRY_COMPARE(image->property("status").toInt(), 1);
        const QString dir = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            view.grabWindow().save(dir + QLatin1Char('/') + QString(QTest::currentDataTag()) + QStringLiteral(".png"));
    }
};

KORVEL_TEST_CLASS(AppViewsTest);
#include "tst_app_views.moc"
