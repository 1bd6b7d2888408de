/*
 * Sends mouse clicks into a QML scene of settings controls and checks which handler each click
 * reaches, how the dropdown's menu and the chevron mirror, and whether the page controls carry the
 * theme's look. Every test installs its translations before it builds a view of its own from the
 * shared scene text. The scene's trailing property picks the one control shown in the row, and the
 * counters on its root record which handlers ran. The click helpers translate an item's own
 * coordinates into the window's.
 */
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/test_registry.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
// A tappable row holding each kind of trailing control, and the controls
// that take the page look, counting what each click reaches.
const QByteArray kitScene = R"(
import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Settings
Item {
    id: root
    property int rowTaps: 0
    property int controlTaps: 0
    property string trailing
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Column {
        // Room at both sides, so no menu is pushed back by the window's edge.
        x: 200
        width: 600
        SettingsRow {
            objectName: "row"
            icon: "tune"
            title: "A setting"
            tappable: true
            onTapped: root.rowTaps++
            SettingsValueButton {
                objectName: "value_button"
                visible: root.trailing === "value_button"
                label: "22:00"
                onTapped: root.controlTaps++
            }
            SettingsCompactStepper {
                objectName: "stepper"
                visible: root.trailing === "stepper"
                value: 3
                min: 3
                max: 3
                onChanged: root.controlTaps++
            }
            SettingsInlineDropdown {
                objectName: "dropdown"
                visible: root.trailing === "dropdown"
                items: ["a", "b"]
                labels: ["Alpha", "Beta"]
                value: "a"
                onChanged: root.controlTaps++
            }
            SettingsChevron {
                objectName: "chevron"
                visible: root.trailing === "chevron"
            }
        }
        SettingsButton { objectName: "button"; text: "Save" }
        SettingsRadioButton { objectName: "radio"; text: "Automatic"; checked: true }
        SettingsTextField { objectName: "field"; label: "Host" }
    }
}
)";

// The point is in the item's own coordinates. mapToScene adds the offsets of its parents, so a
// local x of 40 in the row, whose column starts at 200, is clicked at 240 in the window.
void kitClickAt(QQuickView& view, QQuickItem* item, QPointF local)
{
    QVERIFY(item);
    QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(local).toPoint());
}

// Checks the item itself before the call, because the centre is worked out from its width and
// height.
void kitClickCentre(QQuickView& view, QQuickItem* item)
{
    QVERIFY(item);
    kitClickAt(view, item, QPointF(item->width() / 2, item->height() / 2));
}
} // namespace

// QVERIFY and QCOMPARE leave the running test function on failure, so a pointer checked by one can
// be used in the lines after it.
class SettingsKitViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aClickOnARowsControlCountsOnce_data()
    {
        // The control is what the row shows and the target is what gets clicked. They differ for
        // the stepper, where the click goes to its plus step and not to the middle of the whole
        // control.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("controlTaps");
        QTest::newRow("value button") << u"value_button"_s << u"value_button"_s << 1;
        // Both steps are disabled: the click does nothing, the row included.
        QTest::newRow("disabled step") << u"stepper"_s << u"stepper_plus"_s << 0;
        // A click on the dropdown opens its menu without choosing an item, so onChanged does not
        // run and the count stays 0.
        QTest::newRow("dropdown") << u"dropdown"_s << u"dropdown"_s << 0;
    }
    // One press reaches the control alone, never the row around it too; a
    // press beside the control is the row's.
    void aClickOnARowsControlCountsOnce()
    {
        QFETCH(QString, control);
        QFETCH(QString, target);
        QFETCH(int, controlTaps);
        // Declared before the view, so the texts are in place when the QML loads and are still
        // there while the view is destroyed.
        EnglishTranslations english;
        auto view = makeView(kitScene, {{u"trailing"_s, control}});
        QVERIFY(view);
        QObject* root = view->rootObject();
        kitClickCentre(*view, findItem(view->contentItem(), target));
        // Handles what the click has queued, so that a late tap on the row would be counted before
        // the comparison with 0.
        QCoreApplication::processEvents();
        QCOMPARE(root->property("rowTaps").toInt(), 0);
        QCOMPARE(root->property("controlTaps").toInt(), controlTaps);
        // The dropdown's menu is open: close it before the row's own click.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QQuickItem* row = findItem(view->contentItem(), u"row"_s);
        // A point 40 px from the row's left edge lies away from the trailing control, so this
        // click belongs to the row.
        kitClickAt(*view, row, QPointF(40, row->height() / 2));
        QTRY_COMPARE(root->property("rowTaps").toInt(), 1);
        // The second click must raise the row's count without touching the control's.
        QCOMPARE(root->property("controlTaps").toInt(), controlTaps);
    }

    void theDropdownsMenuAndTheChevronMirror_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << u"en_US"_s;
        QTest::newRow("ar") << u"ar"_s;
    }
    // In a right-to-left language the menu opens under the button's right
    // edge with the check mark at its right, and the chevron points left.
    void theDropdownsMenuAndTheChevronMirror()
    {
        QFETCH(QString, language);
        // Taken from the language's name and not from L10n, so the expected direction does not
        // depend on the property that the scene mirrors by.
        const bool rtl = language == u"ar"_s;
        EnglishTranslations texts(language);
        auto view = makeView(kitScene, {{u"trailing"_s, u"dropdown"_s}});
        QVERIFY(view);
        QQuickItem* dropdown = findItem(view->contentItem(), u"dropdown"_s);
        kitClickCentre(*view, dropdown);
        QQuickItem* alpha = waitForItem(*view, u"dropdown_a"_s);
        QVERIFY(alpha);
        // The menu's item may exist before it is laid out, and the edges compared below mean
        // nothing until it has a width.
        QTRY_VERIFY(alpha->isVisible() && alpha->width() > 0);
        // Start and end are the left and right edges in scene coordinates in both languages, as
        // mirroring moves items but does not turn the x axis round.
        const qreal buttonStart = dropdown->mapToScene(QPointF(0, 0)).x();
        const qreal buttonEnd = buttonStart + dropdown->width();
        const qreal itemStart = alpha->mapToScene(QPointF(0, 0)).x();
        const qreal itemEnd = itemStart + alpha->width();
        // The 8 px leave room for the menu's own padding. With a button from 500 to 600, the
        // Arabic item must end between 592 and 608, and the English one must start between 492 and
        // 508.
        if (rtl)
            QVERIFY2(qAbs(itemEnd - buttonEnd) < 8, qPrintable(u"%1 vs %2"_s.arg(itemEnd).arg(buttonEnd)));
        else
            QVERIFY2(qAbs(itemStart - buttonStart) < 8, qPrintable(u"%1 vs %2"_s.arg(itemStart).arg(buttonStart)));
        QQuickItem* check = findItem(alpha, u"dropdown_a_check"_s);
        QVERIFY(check && check->isVisible());
        // Comparing with rtl checks both directions in one line: the mark must start in the right
        // half for Arabic and must not for English.
        QCOMPARE(check->mapToItem(alpha, QPointF(0, 0)).x() > alpha->width() / 2, rtl);
        QQuickItem* label = alpha->property("contentItem").value<QQuickItem*>();
        QVERIFY(label);
        // The label starts after the check mark's slot, from the reading side.
        QVERIFY(rtl ? label->x() + label->width() <= alpha->width() - 38 + 0.5 : label->x() >= 38 - 0.5);

        // The same view is used again: the binding on trailing hides the dropdown and shows the
        // chevron, whose icon name tells the direction.
        view->rootObject()->setProperty("trailing", u"chevron"_s);
        QCOMPARE(findItem(view->contentItem(), u"chevron"_s)->property("name").toString(),
                 rtl ? u"chevron_left"_s : u"chevron_right"_s);
    }

    // The page's buttons, radios and fields take the page look of the theme.
    void controlsWearThePageLook()
    {
        EnglishTranslations english;
        auto view = makeView(kitScene);
        QVERIFY(view);
        QQuickItem* button = findItem(view->contentItem(), u"button"_s);
        QQuickItem* radio = findItem(view->contentItem(), u"radio"_s);
        QQuickItem* field = findItem(view->contentItem(), u"field"_s);
        QVERIFY(button && radio && field);
        // Reads one value of Theme.pageControls by building a tiny QML object in the view's own
        // engine, so it comes from the same theme the controls use. If the object can't be
        // created, the result is an invalid QVariant.
        const auto look = [&](const char* name) {
            QVariant value;
            QQmlComponent probe(view->engine());
            probe.setData("import QtQuick\nimport Korvel.Theme\nQtObject { property var v: Theme.pageControls." +
                              QByteArray(name) + " }",
                          QUrl(u"qrc:/probe.qml"_s));
            // create() hands the object to its caller. The property is copied into the returned
            // QVariant before the pointer deletes the object.
            std::unique_ptr<QObject> object(probe.create());
            return object ? object->property("v") : QVariant();
        };
        QCOMPARE(button->property("cornerRadius").toDouble(), look("buttonRadius").toDouble());
        QCOMPARE(button->property("fillColor").value<QColor>(), look("accent").value<QColor>());
        QCOMPARE(radio->property("accentColor").value<QColor>(), look("radioSelected").value<QColor>());
        QCOMPARE(field->property("focusBorderColor").value<QColor>(), look("fieldFocusBorder").value<QColor>());
        // The padding is held against a fixed number, while the other values here are looked up in
        // the theme.
        QCOMPARE(field->property("leftPadding").toDouble(), 12.0);
        QCOMPARE(field->property("fillColor").value<QColor>(), look("fieldFill").value<QColor>());
    }
};

KORVEL_TEST_CLASS(SettingsKitViewTest);

#include "tst_settings_kit_view.moc"
