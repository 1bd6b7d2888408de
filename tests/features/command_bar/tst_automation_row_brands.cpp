/*
 * Checks the automation row at two levels: the model alone, for the mode, spacing, widths,
 * captions and guidance it derives from brand, text scale and width, and the QML row drawn over
 * that model, for visibility and geometry. Each test builds its own model on the edit service and
 * timers of a fixture that init creates afresh. Switching automatic download off and on again goes
 * through the model, and the tests poll for the outcome before they read what depends on it.
 */
#include "command_bar_fixture.h"
#include "features/command_bar/domain/preset_option_rules.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "support/test_registry.h"

#include <QDir>
#include <QQuickItem>

using namespace korvel;
using namespace korvel::test;

namespace {

// The three required properties have to arrive with the view's initial properties, or the scene
// cannot be created. Animations are turned off so that positions and screenshots are not taken
// halfway through a transition.
const QByteArray kAutomationRowScene = R"(
import QtQuick
import Korvel.Theme
import Korvel.CommandBar
Rectangle {
    id: page
    required property AutomationRowModel automation
    required property bool dark
    required property real scale
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    AutomationRow {
        objectName: "row"
        x: 24; y: 24; width: page.width - 48
        model: page.automation
        textScale: page.scale
    }
}
)";

// Visible here means that the item exists, that it and its parents are visible, and that it has a
// width, so an item collapsed to zero counts as hidden. A missing item gives false rather than a
// crash, which lets callers poll while the scene is still being built.
bool automationRowItemShown(QQuickView& view, const QString& name)
{
    auto* item = findNamed<QQuickItem>(view, name);
    return item && item->isVisible() && item->width() > 0;
}

} // namespace

// The automation row as each brand draws it: the captions, the flex row and
// the guidance text of the brand that organises its downloads in a library.
class AutomationRowBrandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CommandBarFixture> m_fx;

    // A folder of the configuration's own, so every brand shows the same label.
    void useClipsFolder()
    {
        const QString clips = QDir(m_fx->downloads.path()).filePath(QStringLiteral("Clips"));
        QDir().mkpath(clips);
        // Edits a copy of the current configuration, so the other settings stay as they were, and
        // waits for the update so that no test starts with the old folder.
        FormatPresetExtended config = m_fx->presets()->state().currentConfig;
        config.saveLocation = clips;
        waitTask(m_fx->presets()->updateConfig(config));
    }

private Q_SLOTS:
    // Runs before every data row, so a switch to manual mode or a changed preset in one row cannot
    // reach the next.
    void init()
    {
        m_fx = std::make_unique<CommandBarFixture>();
        useClipsFolder();
    }
    void cleanup() { m_fx.reset(); }

    void theRowFollowsTheBrand_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("mediaWidth");
        QTest::addColumn<bool>("captions");
        const int korvel = int(Brand::korvel);
        const int dunvale = int(Brand::dunvale);
        QTest::newRow("korvel wide: fixed widths, no captions")
            << korvel << 1.0 << 1000.0 << "wide" << 6.0 << 96.0 << false;
        // Both flex rows take 72 off the available width and give the media field 38 of 166
        // shares: 1000 - 72 = 928 gives about 212.4, and 480 - 72 = 408 gives about 93.4. The
        // double literal comes first so the division is not cut to a whole number.
        QTest::newRow("dunvale wide: flex widths and captions")
            << dunvale << 1.0 << 1000.0 << "wide" << 8.0 << 928.0 * 38 / 166 << true;
        QTest::newRow("dunvale at 480: flex widths, captions too long")
            << dunvale << 1.0 << 480.0 << "wide" << 8.0 << 408.0 * 38 / 166 << false;
        QTest::newRow("dunvale compact: fixed widths, captions too long")
            << dunvale << 1.0 << 400.0 << "compact" << 6.0 << 80.0 << false;
        // A negative media width marks a row whose width is not compared.
        QTest::newRow("dunvale large text: never captions")
            << dunvale << 1.5 << 1000.0 << "largeText" << 6.0 << -1.0 << false;
    }
    void theRowFollowsTheBrand()
    {
        QFETCH(int, brand);
        QFETCH(double, scale);
        QFETCH(double, width);
        QFETCH(double, mediaWidth);
        QFETCH(bool, captions);
        // No view is needed here: the scale and width that the scene would otherwise supply are
        // set by hand.
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand(brand));
        row.setTextScale(scale);
        row.setAvailableWidth(width);
        QTEST(row.mode(), "mode");
        QTEST(row.spacing(), "spacing");
        if (mediaWidth >= 0)
            QCOMPARE(row.widths().media, mediaWidth);
        const AutomationRowCaptions shown = row.captions();
        // Default-constructed captions stand for none shown, so one comparison covers the four
        // texts at once.
        QCOMPARE(shown != AutomationRowCaptions{}, captions);
        if (captions) {
            QCOMPARE(shown.media, appText(QStringLiteral("libraryExplorer.type")));
            QCOMPARE(shown.format, appText(QStringLiteral("home.formatLabel")));
            QCOMPARE(shown.quality, appText(QStringLiteral("home.qualityLabel")));
            QCOMPARE(shown.location, appText(QStringLiteral("home.advancedDefaults.saveAt")));
        }
    }

    // Manual mode leaves the switch alone in Korvel; Dunvale adds its
    // guidance, which goes again once automatic download is back on.
    void manualModeGuidance_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<QString>("guidance");
        QTest::newRow("korvel") << int(Brand::korvel) << QString();
        QTest::newRow("dunvale") << int(Brand::dunvale) << appText(QStringLiteral("home.automaticDownloadOffDescription"));
    }
    void manualModeGuidance()
    {
        QFETCH(int, brand);
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand(brand));
        QVERIFY(row.guidance().isEmpty());
        row.setAutoDownload(false);
        // The switch may not take effect at once, so the new state is awaited before the guidance
        // is read; read too early, it would still be the empty text of automatic mode.
        QTRY_VERIFY(!row.autoDownload());
        QTEST(row.guidance(), "guidance");
        row.setAutoDownload(true);
        QTRY_VERIFY(row.autoDownload());
        QVERIFY(row.guidance().isEmpty());
    }

    // The Dunvale row drawn: captions before the values at normal scale, no
    // top rule, the tune icon, and the guidance text in manual mode.
    void dunvaleScreenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("scale");
        QTest::newRow("light") << false << 1.0;
        QTest::newRow("dark") << true << 1.0;
        QTest::newRow("light-scale150") << false << 1.5;
        QTest::newRow("dark-scale150") << true << 1.5;
    }
    void dunvaleScreenshots()
    {
        QFETCH(bool, dark);
        QFETCH(double, scale);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // Declared before the view, so it is destroyed after it and the scene never outlives the
        // model it points to.
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        auto view = makeView(kAutomationRowScene,
                             {{QStringLiteral("automation"), QVariant::fromValue<QObject*>(&row)},
                              {QStringLiteral("dark"), dark},
                              {QStringLiteral("scale"), scale}},
                             QSize(1100, 260));
        QVERIFY(view);
        QTRY_VERIFY(automationRowItemShown(*view, QStringLiteral("home-inline-options-row")));
        const bool large = scale >= 1.5;
        // The first caption is polled while the layout settles; the second is then compared
        // directly, as both are expected to appear or stay away together.
        QTRY_COMPARE(automationRowItemShown(*view, QStringLiteral("home-basic-media-supporting-label")), !large);
        QCOMPARE(automationRowItemShown(*view, QStringLiteral("home-basic-location-supporting-label")), !large);
        auto* location = findNamed<QQuickItem>(*view, QStringLiteral("home-basic-location"));
        auto* advanced = findNamed<QQuickItem>(*view, QStringLiteral("home-basic-advanced"));
        QVERIFY(location && advanced);
        if (!large) {
            // One row: the advanced control ends at the row's right edge.
            QCOMPARE(advanced->y(), location->y());
            QVERIFY(qAbs(advanced->x() + advanced->width() - row.availableWidth()) < 1);
        }
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/bar28-dunvale-row-auto-") + tag + QStringLiteral(".png")));

        row.setAutoDownload(false);
        // Waits for the guidance first, since the options row is replaced by it and a check made
        // straight after the switch could still see the old row.
        QTRY_VERIFY(automationRowItemShown(*view, QStringLiteral("home-auto-download-disabled-guidance")));
        QVERIFY(!automationRowItemShown(*view, QStringLiteral("home-inline-options-row")));
        auto* guidance = findNamed<QQuickItem>(*view, QStringLiteral("home-auto-download-disabled-guidance"));
        auto* control = findNamed<QQuickItem>(*view, QStringLiteral("home-auto-download-control"));
        QCOMPARE(guidance->property("maximumLineCount").toInt(), large ? 6 : 4);
        // At large text the guidance sits 12 below the switch and may take six lines; otherwise it
        // stands 20 to the right of it and is held to four.
        if (large)
            QCOMPARE(guidance->y(), control->y() + control->height() + 12);
        else
            QCOMPARE(guidance->x(), control->width() + 20);
        QVERIFY(saveWindowShot(*view, QStringLiteral("/tmp/bar28-dunvale-row-manual-") + tag + QStringLiteral(".png")));
    }
};

KORVEL_TEST_CLASS(AutomationRowBrandsTest);
#include "tst_automation_row_brands.moc"
