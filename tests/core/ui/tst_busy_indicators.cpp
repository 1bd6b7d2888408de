#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
// Korvel.Ui.Core comes with the cached image surface test of this program.
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel::test;

// Our busy and indeterminate indicators draw frames only while they are
// shown: hidden with an ancestor, transparent, or told that their view keeps
// them out of sight, they let the window rest, and shown again they move.
class BusyIndicatorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The application's style: its busy indicator animates on the render thread.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    }

    void restsUnlessShown_data()
    {
        QTest::addColumn<QByteArray>("indicator");
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("hidden");
        QTest::addColumn<QVariant>("shown");
        const QList<std::pair<const char*, QByteArray>> indicators = {
            {"stock busy indicator", "AppStockBusyIndicator {}"},
            {"stock progress bar", "AppStockProgressBar { busy: true }"},
            {"busy arc", "AppBusyIndicator {}"},
            {"progress bar", "AppProgressBar { indeterminate: true }"},
            {"shimmer", "ShimmerPlaceholder {}"},
        };
        for (const auto& [name, qml] : indicators) {
            QTest::addRow("%s, ancestor hidden", name) << qml << QByteArray("holder") << QByteArray("visible")
                                                       << QVariant(false) << QVariant(true);
            QTest::addRow("%s, transparent", name) << qml << QByteArray("indicator") << QByteArray("opacity")
                                                   << QVariant(0.0) << QVariant(1.0);
            QTest::addRow("%s, out of sight", name) << qml << QByteArray("indicator") << QByteArray("shown")
                                                    << QVariant(false) << QVariant(true);
        }
    }
    void restsUnlessShown()
    {
        QFETCH(QByteArray, indicator);
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, hidden);
        QFETCH(QVariant, shown);
        QByteArray declaration = indicator;
        declaration.insert(declaration.indexOf('{') + 1, " width: 48; height: 48; ");
        const QByteArray scene = "import QtQuick\nimport Korvel.Ui\n"
                                 "Item { width: 200; height: 120\n"
                                 "    Item { objectName: \"holder\"; anchors.fill: parent\n        " +
                                 declaration + "\n    }\n}\n";
        auto view = makeView(scene, {}, QSize(200, 120));
        QVERIFY(view);
        // The indicator goes unnamed: the shimmer's shapes find it by its own name.
        QQuickItem* holder = findItem(view->contentItem(), QStringLiteral("holder"));
        QVERIFY(holder && !holder->childItems().isEmpty());
        QQuickItem* target = item == "holder" ? holder : holder->childItems().first();
        QVERIFY2(waitForDrawing(view.get()), "the indicator does not move while shown");

        QVERIFY(target->setProperty(property.constData(), hidden));
        QVERIFY2(waitForStillWindow(view.get()), "the window keeps drawing what is not shown");

        QVERIFY(target->setProperty(property.constData(), shown));
        QVERIFY2(waitForDrawing(view.get()), "the indicator does not move once shown again");
    }
};

KORVEL_TEST_CLASS(BusyIndicatorsTest);

#include "tst_busy_indicators.moc"
