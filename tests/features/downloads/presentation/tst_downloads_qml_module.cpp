/*
 * Builds a small QML screen from a string, hands it a real notifier and checks that its bindings
 * show the row count at the start and again after a row is added.
 */
#include "features/downloads/presentation/downloads_notifier.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The module is linked statically; without this reference the linker may drop its type
// registrations and the import in the screen would fail.
Q_IMPORT_QML_PLUGIN(Korvel_DownloadsPlugin)

using namespace korvel;
using namespace korvel::test;

// Screens take the downloads notifier as a typed property and read its
// state's fields; a change of the rows reaches them.
class DownloadsQmlModuleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aScreenReadsTheStateThroughTheNotifier() {
        NotifierFixture f({makeRow(1, DownloadStatus::queued), makeRow(2, DownloadStatus::completed)});
        f.create();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "import Korvel.Downloads\n"
                          "QtObject {\n"
                          "    required property DownloadsNotifier downloads\n"
                          "    readonly property int count: downloads.state.downloadCount\n"
                          "    readonly property bool failed: downloads.state.hasError\n"
                          "}\n",
                          QUrl::fromLocalFile(QStringLiteral("/Screen.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // The fixture owns the notifier, so the QML engine must not be allowed to delete it.
        QQmlEngine::setObjectOwnership(f.notifier.get(), QQmlEngine::CppOwnership);
        // A required property has to be set while the object is created; setting it afterwards is
        // too late.
        std::unique_ptr<QObject> screen(
            component.createWithInitialProperties({{QStringLiteral("downloads"), QVariant::fromValue(f.notifier.get())}}));
        QVERIFY2(screen, qPrintable(component.errorString()));
        QTRY_COMPARE(screen->property("count").toInt(), 2);
        QCOMPARE(screen->property("failed").toBool(), false);

        // The screen is not touched here: only the state's change signal can bring count to 3.
        f.store->rows.append(makeRow(3, DownloadStatus::pending));
        f.store->emitRows();
        QTRY_COMPARE(screen->property("count").toInt(), 3);
    }
};

KORVEL_TEST_CLASS(DownloadsQmlModuleTest);
#include "tst_downloads_qml_module.moc"
