#include "support/ink_rows.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QTest>

// The kit's modules come with the busy indicators test of this program.

using namespace korvel::test;

// A one-line label beside its check box, radio ring or icon reads as
// centred on it: the middle of its drawn letters meets the mark's middle,
// in the kit's controls and in rows that set a mark beside the kit's text.
class MarkLabelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void labelMeetsTheMiddleOfItsMark_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        // The control's indicator is its mark, its content item the label.
        QTest::newRow("check box") << QByteArray("AppCheckBox { text: root.text }") << QString();
        QTest::newRow("radio button") << QByteArray("AppRadioButton { text: root.text; checked: true }")
                                      << QString();
        const auto textRow = [](const QByteArray& label) {
            return "RowLayout { spacing: 10\n"
                   " Rectangle { implicitWidth: 18; implicitHeight: 18; color: 'transparent';"
                   " border.width: 2; border.color: 'black' }\n"
                   " AppText { Layout.fillWidth: true; text: root.text; " +
                   label + " } }";
        };
        QTest::newRow("mark and text") << textRow("") << QString();
        QTest::newRow("mark and Arabic text") << textRow("") << QStringLiteral("تذكر اختياري للجميع");
        QTest::newRow("mark and a title") << textRow("textStyle: Theme.type.titleSmall") << QString();
        QTest::newRow("mark and a smaller size") << textRow("font.pixelSize: 12") << QString();
    }
    void labelMeetsTheMiddleOfItsMark()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        row.insert(row.indexOf('{') + 1, " id: control; anchors.verticalCenter: parent.verticalCenter; width: 340;");
        const QByteArray scene = "import QtQuick\nimport QtQuick.Layouts\nimport Korvel.Theme\nimport Korvel.Ui\n"
                                 "Rectangle { id: root; property string text; color: 'white'\n"
                                 " Component.onCompleted: { Theme.animationsDisabled = true; }\n"
                                 " readonly property Item mark: control.indicator ?? control.children[0]\n"
                                 " readonly property Item label: control.contentItem ?? control.children[1]\n"
                                 " Item { x: 20; y: 20; width: 360; height: 60\n" +
                                 row + "\n } }";
        auto view = makeView(scene, {{QStringLiteral("text"), text.isEmpty() ? QStringLiteral("Remember the choice") : text}},
                             QSize(400, 100));
        QVERIFY(view);
        auto* mark = view->rootObject()->property("mark").value<QQuickItem*>();
        auto* label = view->rootObject()->property("label").value<QQuickItem*>();
        QVERIFY(mark && label);
        // Letters without descenders: their middle is the one a reader sees.
        const std::optional<double> letters = inkMiddleY(view->grabWindow(), label, view->effectiveDevicePixelRatio());
        QVERIFY(letters);
        QVERIFY2(std::abs(*letters - boxMiddleY(mark)) <= 1.5,
                 qPrintable(QStringLiteral("letters at %1, mark at %2").arg(*letters).arg(boxMiddleY(mark))));
    }
};

KORVEL_TEST_CLASS(MarkLabelsTest);

#include "tst_mark_labels.moc"
