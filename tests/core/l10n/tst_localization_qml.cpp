/*
 * Checks that texts bound in QML through Korvel.L10n follow a change of language. One pair of
 * translation files and one installed service serve the whole class. The test builds an item from
 * inline source, reads its properties, switches to Arabic and back, and reads them again; it never
 * sets a text itself, so a new value can only come from a binding.
 */
#include "core/l10n/app_localizations.h"
#include "l10n_fixture.h"
#include "support/test_registry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTest>

// Refers to the statically linked QML plugin so that the linker keeps it; without this the import
// in the inline source could not be resolved.
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// QML runs a binding again when a property it read signals a change, so each text goes through
// L10n.tr. The index in each label makes the 200 texts distinct.
const QByteArray boundTexts = R"(
import QtQuick
import Korvel.L10n
Item {
    property alias texts: repeater
    property bool rtl: L10n.rightToLeft
    property string plural: L10n.tr.plural("home.cleared", 3, {count: 3})
    property string positional: L10n.tr.positional("find.matchCount", [1, 12])
    property int menuSize: L10n.languages.rowCount()
    Column {
        Repeater {
            id: repeater
            model: 200
            Text { text: L10n.tr.named("row.label", {index: index}) }
        }
    }
}
)";
} // namespace

class LocalizationQmlTest : public QObject {
    Q_OBJECT

    L10nFixture m_fixture;

private Q_SLOTS:
    void initTestCase() {
        m_fixture.writeFile(
            s("en"), R"({"row": {"label": "Row {index}"}, "home": {"cleared": {"other": "{count} cleared"}},
                                         "find": {"matchCount": "{} of {}"}})");
        m_fixture.writeFile(
            s("ar"), R"({"row": {"label": "الصف {index}"}, "home": {"cleared": {"other": "تم مسح {count}"}},
                                         "find": {"matchCount": "{} من {}"}})");
        m_fixture.start();
        AppLocalizations::install(m_fixture.service);
    }

    // Uninstalls the service so that code running later in this process does not read these texts.
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    void everyBoundTextFollowsTheLanguage() {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(boundTexts, QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto* repeater = root->property("texts").value<QQuickItem*>();
        QVERIFY(repeater);
        QCOMPARE(repeater->property("count").toInt(), 200);
        // itemAt is called by name through the meta-object, as the Repeater's C++ class is not
        // public. A missing item gives an empty string, which fails the comparison instead of
        // crashing.
        const auto textAt = [&](int i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            return item ? item->property("text").toString() : QString();
        };
        QCOMPARE(textAt(0), s("Row 0"));
        QCOMPARE(textAt(199), s("Row 199"));
        QCOMPARE(root->property("plural").toString(), s("3 cleared"));
        QCOMPARE(root->property("positional").toString(), s("1 of 12"));
        QCOMPARE(root->property("rtl").toBool(), false);
        QCOMPARE(root->property("menuSize").toInt(), 15);

        m_fixture.switchTo(s("ar"));
        for (int i = 0; i < 200; ++i)
            QCOMPARE(textAt(i), s("الصف ") + QString::number(i));
        // The files define only the "other" form, so a count of 3 reads that one in both
        // languages.
        QCOMPARE(root->property("plural").toString(), s("تم مسح 3"));
        QCOMPARE(root->property("rtl").toBool(), true);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);

        // The layout direction belongs to the whole application, so switching back must also undo
        // it.
        m_fixture.switchTo(s("en"));
        QCOMPARE(textAt(7), s("Row 7"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    }
};

KORVEL_TEST_CLASS(LocalizationQmlTest);
#include "tst_localization_qml.moc"
