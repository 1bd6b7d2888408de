/*
 * Runs the shell's QML in a real window and checks its layout, navigation, dialogs and drawn
 * pixels. A ShellView builds the container and the shell state, writes a root QML document to a
 * temporary folder, loads it and waits until the window is exposed. Tests then drive the state
 * object or send mouse and key events, and look items up by object name through the visual tree.
 * Changes that take time to reach the scene are polled with the QTRY macros. Translations are
 * installed once and shared by the tests, so a test that changes the language has to set it back.
 */
#include "fake_shell_ports.h"
#include "core/navigation/navigation_notifier.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/shell/presentation/caption_glyph.h"
#include "core/utils/url/uri.h"
#include "shell_container.h"
#include "shell_translations.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The QML modules are linked in statically. Without these references the linker may drop the
// plugins, and the imports in the root documents would then fail.
Q_IMPORT_QML_PLUGIN(Korvel_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)

using namespace korvel;
using namespace korvel::test;

namespace {

// Creates the folder along with its parents. A folder that already exists is left alone, so this
// can be called for each picture.
QString shotFolder()
{
    const QString folder = QStringLiteral("/tmp/shots/shell");
    QDir().mkpath(folder);
    return folder;
}

// The scaffold as the application shows it, mirrored for right-to-left text.
const QByteArray root = R"(
import QtQuick
import Korvel.Shell
import Korvel.L10n
Item {
    id: root
    required property AppScaffoldState shell
    required property url logoMarkSource
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    AppScaffold {
        anchors.fill: parent
        shell: root.shell
        logoMarkSource: root.logoMarkSource
        // The application's history screen lives in the home feature.
        historyComponent: Component {
            Item { objectName: "downloads_history_screen" }
        }
    }
}
)";

// The scaffold under a mandatory update gate that blocks.
const QByteArray gatedRoot = R"(
import QtQuick
import Korvel.Shell
import Korvel.Ui
Item {
    id: root
    required property AppScaffoldState shell
    required property url logoMarkSource
    MandatoryUpdateGate {
        anchors.fill: parent
        blocking: true
        offeredVersion: "9.0.0"
        AppScaffold {
            anchors.fill: parent
            shell: root.shell
            logoMarkSource: root.logoMarkSource
        }
    }
}
)";

// A shell with its container, in a window of the given size.
struct ShellView : ShellContainer {
    // The scene holds a plain pointer to this object, so it must outlive what the view has loaded.
    std::unique_ptr<AppScaffoldState> shell;
    QTemporaryDir dir;
    QQuickView view;

    // The base class is built first, with the download rows and the theme preference, because the
    // shell state is made from its container. The source can be replaced to put the scaffold under
    // another root, as long as that root declares the same two required properties.
    ShellView(QSize size, bool dark, QList<DownloadEntity> rows = {}, const QByteArray& source = root)
        : ShellContainer(std::move(rows), {{QStringLiteral("settings_theme_mode"), text(dark ? "dark" : "light")}})
    {
        shell = makeTestShell(*container, testShellPorts(*container));
        // Lets the engine find the modules that are compiled into the resources.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        const QString file = dir.filePath(QStringLiteral("Root.qml"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(source);
        // Closed before the view reads the file, so that the buffered text has been written out.
        out.close();
        const QString logo = qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/assets/brands/korvel/logo_mark.png");
        // Required properties must have their values when the root object is created, so this has
        // to come before setSource().
        view.setInitialProperties({{QStringLiteral("shell"), QVariant::fromValue(shell.get())},
                                   {QStringLiteral("logoMarkSource"), QUrl::fromLocalFile(logo)}});
        // The root takes the window's size, so the size passed in decides which layout the shell
        // chooses.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(size);
        view.setSource(QUrl::fromLocalFile(file));
        if (!view.errors().isEmpty())
            qWarning() << view.errors();
        // Mouse clicks and grabbed pictures need a window that is on screen, so the constructor
        // waits for exposure. A load error or a missed exposure is logged and does not stop the
        // test by itself.
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qWarning() << "the view was never exposed";
    }
    ~ShellView()
    {
        // An empty source deletes the root object, and with it the bindings that read the shell.
        // Only then is the shell destroyed, while the container in the base class is still alive.
        view.setSource({});
        shell.reset();
    }

    // Items made by repeaters and loaders hang below their visual parents only.
    static QQuickItem* search(QQuickItem* item, const QString& name)
    {
        // Tests the item before its children, depth first, so with duplicate names the first one
        // met in tree order is returned. Hidden items are found too.
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = search(child, name))
                return found;
        }
        return nullptr;
    }

    // Never returns null. Use has() to wait for an item or to check that it is absent, as this
    // logs a warning for a name it can't find.
    QQuickItem* find(const QString& name) const
    {
        auto* item = search(view.contentItem(), name);
        if (item)
            return item;
        // A missing item fails the checks on it instead of crashing the run.
        qWarning() << "no item named" << name;
        static QQuickItem missing;
        return &missing;
    }
    // True for hidden items as well, so a negative check means that the item is gone from the
    // tree, not merely invisible.
    bool has(const QString& name) const { return search(view.contentItem(), name) != nullptr; }

    // The open dialog holding the named control, once it has opened; null otherwise.
    QObject* openedPopupOf(const QString& name) const
    {
        // Searches quietly instead of calling find(), because callers poll this until the dialog
        // appears.
        QQuickItem* control = search(view.contentItem(), name);
        if (!control || !control->isVisible())
            return nullptr;
        // The popup is the QObject parent of its items.
        QObject* popup = control;
        // Climbs QObject parents, not visual ones, and matches the class by name, so the popup's
        // C++ type need not be known here.
        while (popup && !popup->inherits("QQuickPopup"))
            popup = popup->parent();
        // The opened property becomes true once the opening transition has ended, so a click sent
        // afterwards does not meet a dialog that is still moving.
        return popup && popup->property("opened").toBool() ? popup : nullptr;
    }

    // Sends a real press and release at the control's centre in window coordinates. Whatever lies
    // on top at that point receives it, so a covered control is not reached.
    void click(const QString& name)
    {
        QQuickItem* control = find(name);
        QTest::mouseClick(&view, Qt::LeftButton, {},
                          control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
    }

    // The picture is saved for viewing and also returned, so a test can check the pixels of the
    // same frame.
    QImage shoot(const QString& name)
    {
        const QImage image = view.grabWindow();
        image.save(shotFolder() + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
};

// The middle row of what is drawn in `columns` of `image` between `top` and
// `bottom` that differs from the colour at `background`.
double inkMiddle(const QImage& image, int left, int right, int top, int bottom, QPoint background)
{
    // The background point must lie where nothing is drawn, since ink is measured against its
    // colour. The right and bottom limits are exclusive.
    const QColor plain = image.pixelColor(background);
    int first = -1;
    int last = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added, so faint edge pixels don't count.
            // On white, a grey of 220 gives 3 × 35 = 105 and is ignored, while a grey of 200 gives
            // 165 and counts.
            if (std::abs(c.red() - plain.red()) + std::abs(c.green() - plain.green()) + std::abs(c.blue() - plain.blue()) > 120) {
                // The first row with ink is kept and the last one moves down with the scan. One
                // such pixel settles a row, hence the break.
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    // Rows 10 to 15 give 12.5. With no ink at all the result is -1, which callers can tell from a
    // real row.
    return first < 0 ? -1 : (first + last) / 2.0;
}

DownloadEntity titled(qint64 id, const QString& title)
{
    DownloadEntity row = makeRow(id, DownloadStatus::completed);
    row.title = title;
    return row;
}

} // namespace

class ShellViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the tests. The style has to be chosen before any QML that uses Qt Quick
    // Controls is loaded.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_translations = installTranslations();
    }
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    void theShellLightsHomeAndShowsItsChrome_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theShellLightsHomeAndShowsItsChrome()
    {
        QFETCH(bool, dark);
        ShellView v({1280, 800}, dark);
        // Kept for the pixel check at the end. The rail covers columns 0 to 239, so column 239 is
        // its last one and column 120 lies in its middle.
        const QImage image = v.shoot(dark ? QStringLiteral("home_dark_1280") : QStringLiteral("home_light_1280"));
        QQuickItem* rail = v.find(QStringLiteral("left-nav-rail"));
        QVERIFY(rail);
        QCOMPARE(rail->width(), 240.0);
        QVERIFY(v.find(QStringLiteral("rail_brand_wordmark"))->isVisible());
        QVERIFY(v.find(QStringLiteral("rail-item-0"))->property("selected").toBool());
        QVERIFY(!v.find(QStringLiteral("rail-item-3"))->property("selected").toBool());
        QQuickItem* strip = v.find(QStringLiteral("window-top-strip"));
        // The strip starts where the 240 pixel rail ends, so it does not run above the rail.
        QCOMPARE(strip->height(), 40.0);
        QCOMPARE(strip->x(), 240.0);
        QQuickItem* close = v.find(QStringLiteral("window-control-close"));
        QVERIFY(close);
        // A point 46 pixels into the button lands on the window's right edge, so the button has to
        // start at 1234 if it is 46 wide.
        QCOMPARE(close->mapToScene({46, 0}).x(), 1280.0);
        QVERIFY(v.has(QStringLiteral("window-control-maximize")));
        QVERIFY(v.find(QStringLiteral("app-window-frame-border"))->isVisible());
        QVERIFY(v.find(QStringLiteral("home-screen-placeholder"))->isVisible());
        // The rail's background differs from the content's in neither theme by accident: the rule is drawn.
        QVERIFY(image.pixelColor(239, 400) != image.pixelColor(120, 400));
    }

    // The frameless window resizes from a 6 px band along each edge and a
    // 12 px square at each corner, each moving its own edges under its cursor.
    void theFrameResizesFromEveryEdgeAndCorner()
    {
        ShellView v({1280, 800}, false);
        struct Handle {
            Qt::Edges edges;
            QRectF area;
            Qt::CursorShape cursor;
        };
        // The bands stop short of the corner squares so that the two don't overlap: 1280 - 2 × 12
        // = 1256 across and 800 - 2 × 12 = 776 down. The far bands start at 1280 - 6 = 1274 and
        // 800 - 6 = 794, the far corners at 1268 and 788.
        const QList<Handle> handles{
            {Qt::LeftEdge, {0, 12, 6, 776}, Qt::SizeHorCursor},
            {Qt::RightEdge, {1274, 12, 6, 776}, Qt::SizeHorCursor},
            {Qt::TopEdge, {12, 0, 1256, 6}, Qt::SizeVerCursor},
            {Qt::BottomEdge, {12, 794, 1256, 6}, Qt::SizeVerCursor},
            {Qt::LeftEdge | Qt::TopEdge, {0, 0, 12, 12}, Qt::SizeFDiagCursor},
            {Qt::RightEdge | Qt::TopEdge, {1268, 0, 12, 12}, Qt::SizeBDiagCursor},
            {Qt::LeftEdge | Qt::BottomEdge, {0, 788, 12, 12}, Qt::SizeBDiagCursor},
            {Qt::RightEdge | Qt::BottomEdge, {1268, 788, 12, 12}, Qt::SizeFDiagCursor},
        };
        for (const Handle& handle : handles) {
            // The name ends in the numeric value of the edge flags. Top is 1, left 2, right 4 and
            // bottom 8, so the top left corner is window-resize-3 and the bottom right one
            // window-resize-12.
            const QString name = QStringLiteral("window-resize-") + QString::number(handle.edges.toInt());
            QVERIFY2(v.has(name), qPrintable(name));
            QQuickItem* area = v.find(name);
            QCOMPARE(area->mapRectToScene(area->boundingRect()), handle.area);
            QCOMPARE(area->cursor().shape(), handle.cursor);
        }
    }

    // Each rail item's icon and label are drawn about the same middle line,
    // the middle of the item's box.
    void railIconsAndLabelsShareTheirMiddle()
    {
        ShellView v({1280, 800}, false);
        // Scene coordinates are used directly as pixel positions in this picture, which holds at a
        // device pixel ratio of 1.
        const QImage image = v.view.grabWindow();
        QList<QQuickItem*> rows;
        // Held in a std::function so that the lambda can call itself for the children.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->objectName().startsWith(QLatin1String("rail-item-")))
                rows << item;
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(v.view.contentItem());
        // Guards the loop below, which would pass without checking anything if no rail item were
        // found.
        QVERIFY(rows.size() >= 5);
        for (QQuickItem* row : rows) {
            const QString i = row->objectName();
            const QRectF box = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            // Six rows are left out at the top and the bottom, so whatever is drawn along the
            // box's own edges is not taken for the icon.
            const int top = int(box.top()) + 6;
            const int bottom = int(box.bottom()) - 6;
            // Sampled inside the row, 20 pixels from its right end, so the icon is compared with
            // the colour of its own item.
            const QPoint background(int(box.right()) - 20, int(box.center().y()));
            const double icon = inkMiddle(image, 18, 44, top, bottom, background);
            // The label's middle is halfway up its capitals, whatever letters it holds.
            QQuickItem* text = nullptr;
            std::function<void(QQuickItem*)> findLabel = [&](QQuickItem* item) {
                // The label is the first item whose text equals the row's label and which has a
                // font, as the font is needed to measure it.
                if (!text && item->property("text") == row->property("label") && item->property("font").isValid())
                    text = item;
                for (QQuickItem* child : item->childItems())
                    findLabel(child);
            };
            findLabel(row);
            QVERIFY2(text, qPrintable(i + QStringLiteral(" has no label")));
            // The baseline in scene coordinates, less half the height of a capital: a baseline at
            // 30 with capitals 10 high puts the middle at 25.
            const double baseline = text->mapToScene({0, text->baselineOffset()}).y();
            const double label = baseline - QFontMetricsF(text->property("font").value<QFont>()).capHeight() / 2;
            // Catches the -1 that inkMiddle() returns when the icon's columns hold no ink, before
            // it is compared as a position.
            QVERIFY2(icon > 0, qPrintable(i + QStringLiteral(" draws no icon")));
            // The ink's middle falls on whole or half pixels while the label's can be any
            // fraction, so a small difference is allowed.
            QVERIFY2(std::abs(icon - label) <= 1.5,
                     qPrintable(QStringLiteral("%1: icon middle %2, label middle %3").arg(i).arg(icon).arg(label)));
            QVERIFY2(std::abs(icon - box.center().y()) <= 1.5,
                     qPrintable(QStringLiteral("%1: icon middle %2, box middle %3").arg(i).arg(icon).arg(box.center().y())));
        }
    }

    void aNarrowWindowCollapsesTheRail()
    {
        ShellView v({1100, 800}, false);
        // At 1280 the rail is 240 wide and shows the wordmark. Here it must shrink to 72 and hide
        // it.
        QCOMPARE(v.find(QStringLiteral("left-nav-rail"))->width(), 72.0);
        QVERIFY(!v.find(QStringLiteral("rail_brand_wordmark"))->isVisible());
        v.shoot(QStringLiteral("collapsed_1100"));
    }

    void thePanelDocksOrFloatsByContentWidth_data()
    {
        QTest::addColumn<int>("contentWidth");
        QTest::addColumn<double>("panelWidth");
        QTest::addColumn<bool>("scrim");
        // The first two rows sit on either side of the switch: at 1159 the panel floats over a
        // scrim, and at 1160 it docks. The third shows that a docked panel gets wider when there
        // is room.
        QTest::newRow("1159") << 1159 << 320.0 << true;
        QTest::newRow("1160") << 1160 << 320.0 << false;
        QTest::newRow("1500") << 1500 << 360.0 << false;
    }
    void thePanelDocksOrFloatsByContentWidth()
    {
        QFETCH(int, contentWidth);
        QFETCH(double, panelWidth);
        QFETCH(bool, scrim);
        // The expanded rail takes 240, so a content width of 1160 needs a window of 1400. The next
        // check confirms that this sum holds.
        ShellView v({contentWidth + 240, 800}, false);
        QCOMPARE(v.find(QStringLiteral("shell-content-area"))->width(), double(contentWidth));
        v.shell->rightPanel()->showDetail(titled(7, QStringLiteral("Mountain timelapse in 4K")));
        QTRY_VERIFY(v.has(QStringLiteral("download_right_panel_surface")));
        QQuickItem* panel = v.find(QStringLiteral("right-panel-host"));
        QTRY_COMPARE(panel->width(), panelWidth);
        QCOMPARE(v.find(QStringLiteral("right-panel-scrim"))->isVisible(), scrim);
        // A floating panel leaves the page its full 1159. A docked one takes its width away: 1160
        // - 320 = 840 and 1500 - 360 = 1140.
        QCOMPARE(v.find(QStringLiteral("app-destination-route-semantics"))->width(),
                 scrim ? double(contentWidth) : contentWidth - panelWidth);
        v.shoot(QStringLiteral("panel_%1").arg(contentWidth));
        // Settings hides the panel but keeps it alive; home shows it again.
        v.shell->handleNavigationTap(1000);
        QTRY_VERIFY(!panel->isVisible());
        // Checked while the panel is hidden: its surface must still be in the tree.
        QVERIFY(v.has(QStringLiteral("download_right_panel_surface")));
        v.shell->handleNavigationTap(0);
        QTRY_VERIFY(panel->isVisible());
        if (scrim) {
            // At x 300 the click falls 60 pixels past the rail, on the scrim. That must empty the
            // panel and not just hide it.
            QTest::mouseClick(&v.view, Qt::LeftButton, {}, QPoint(300, 400));
            QTRY_VERIFY(!v.shell->rightPanel()->hasContent());
        }
    }

    // Destinations without a screen of their own show the downloads history;
    // named ones keep theirs.
    void unnamedDestinationsShowTheDownloadsHistory()
    {
        ShellView v({1280, 800}, false);
        for (const int index : {4, 500, 999}) {
            v.shell->handleNavigationTap(index);
            QTRY_VERIFY(v.has(QStringLiteral("downloads_history_screen")));
        }
        v.shell->handleNavigationTap(1011);
        QTRY_VERIFY(v.has(QStringLiteral("placeholder-destination-1011")));
        // has() also finds hidden items, so the history must really have been unloaded, not left
        // behind the new page.
        QVERIFY(!v.has(QStringLiteral("downloads_history_screen")));
        v.shell->handleNavigationTap(0);
        QTRY_VERIFY(!v.has(QStringLiteral("placeholder-destination-1011")));
        QVERIFY(!v.has(QStringLiteral("downloads_history_screen")));
    }

    void theHistoryDrawerSlidesInAndGivesFocusBack()
    {
        ShellView v({1280, 800}, false);
        v.shell->toggleHistoryDrawer();
        QQuickItem* drawer = v.find(QStringLiteral("clipboard_radar_drawer"));
        // The slide has ended when the drawer's right edge meets its parent's. The position
        // changes over time, so it is polled.
        QTRY_COMPARE(drawer->x() + drawer->width(), drawer->parentItem()->width());
        QTRY_COMPARE(v.find(QStringLiteral("history-drawer-wrapper"))->property("progress").toDouble(), 1.0);
        QCOMPARE(drawer->width(), 520.0);
        v.shoot(QStringLiteral("history_drawer"));
        QTest::keyClick(&v.view, Qt::Key_Escape);
        // The state closes first and the wrapper disappears later, so the two are waited for one
        // after the other.
        QTRY_VERIFY(!v.shell->historyDrawerOpen());
        QTRY_VERIFY(!v.find(QStringLiteral("history-drawer-wrapper"))->isVisible());
    }

    // A view read from its file is made the first time it is wanted and kept
    // after: the drawer's contents exist from its first opening on.
    void aLazyViewIsMadeWhenFirstWantedAndKept()
    {
        // The loader's wanted follows the drawer's open state, and index 77 gives the loaded item
        // a name that can be looked up.
        const QByteArray lazyDrawer = R"(
import QtQuick
import Korvel.Shell
Item {
    id: root
    required property AppScaffoldState shell
    required property url logoMarkSource
    AppScaffold {
        anchors.fill: parent
        shell: root.shell
        logoMarkSource: root.logoMarkSource
        historyDrawerContent: Component {
            FirstUseLoader {
                view: "qrc:/qt/qml/Korvel/Shell/PlaceholderDestination.qml"
                initial: ({index: 77, title: "Drawer"})
                wanted: root.shell.historyDrawerOpen
            }
        }
    }
}
)";
        ShellView v({1280, 800}, false, {}, lazyDrawer);
        // The wrapper exists from the start, so the missing contents are due to the loader and not
        // to the drawer.
        QVERIFY(v.has(QStringLiteral("history-drawer-wrapper")));
        QVERIFY(!v.has(QStringLiteral("placeholder-destination-77")));
        v.shell->toggleHistoryDrawer();
        QTRY_VERIFY(v.has(QStringLiteral("placeholder-destination-77")));
        QCOMPARE(v.find(QStringLiteral("placeholder-destination-77"))->width(), 520.0);
        v.shell->closeHistoryDrawer();
        QTRY_VERIFY(!v.find(QStringLiteral("history-drawer-wrapper"))->isVisible());
        // By now wanted is false again, yet the loaded item has to remain.
        QVERIFY(v.has(QStringLiteral("placeholder-destination-77")));
    }

    // A website link fills nothing in without the home screen, but asks,
    // naming its host, before anything starts.
    void aWebsiteLinkAsksNamingItsHost()
    {
        ShellView v({1280, 800}, false);
        // The inner address is percent-encoded so that its own question mark and equals sign stay
        // part of the url parameter. The returned task is kept because it finishes after the
        // dialog has been answered.
        auto handling = v.shell->handleWebsiteDownloadDeepLink(WebsiteDownloadDeepLinkRequest::fromUri(
            Uri::parse(QStringLiteral("korvel://download?url=https%3A%2F%2Fvideos.example.org%2Fwatch%3Fv%3D1"))));
        QTRY_VERIFY(v.openedPopupOf(QStringLiteral("confirm-dialog-confirm")));
        v.shoot(QStringLiteral("website_link_question"));
        v.click(QStringLiteral("confirm-dialog-cancel"));
        QTRY_VERIFY(handling.isReady());
    }

    // Quitting while a required update covers the window still asks about
    // running downloads, above the gate, and the answer goes through.
    void quitQuestionsShowAboveTheUpdateGate()
    {
        // The two running downloads are what makes quitting ask first.
        ShellView v({1280, 800}, false,
                    {makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::downloading)}, gatedRoot);
        auto quitting = v.shell->quit(QStringLiteral("tray menu"));
        QTRY_VERIFY(v.openedPopupOf(QStringLiteral("confirm-dialog-confirm")));
        v.shoot(QStringLiteral("quit_question_over_update_gate"));
        // A real click at the button's position, so it works only if the dialog lies above the
        // gate and accepts input there.
        v.click(QStringLiteral("confirm-dialog-confirm"));
        QTRY_VERIFY(quitting.isReady());
        QVERIFY(v.shell->quitting());
    }

    // About is read from its own file on its first visit, in its page's frame.
    void aboutOpensTheAboutScreen()
    {
        ShellView v({1280, 800}, false);
        v.shell->handleNavigationTap(1014);
        QTRY_VERIFY(v.has(QStringLiteral("about_screen")));
        QVERIFY(!v.has(QStringLiteral("placeholder-destination-1014")));
        // A page that its frame failed to size would be in the tree with a height of 0.
        QVERIFY(v.find(QStringLiteral("about_screen"))->height() > 0);
    }

    void settingsOpensTheSettingsScreen()
    {
        ShellView v({1280, 800}, true);
        v.shell->handleNavigationTap(1000);
        QTRY_VERIFY(v.has(QStringLiteral("settings_screen")));
        QVERIFY(!v.has(QStringLiteral("placeholder-destination-1000")));
        // Home is hidden while settings is shown, and the rail's highlight moves along with the
        // page.
        QVERIFY(!v.find(QStringLiteral("home-screen-placeholder"))->isVisible());
        QVERIFY(v.find(QStringLiteral("rail-item-1000"))->property("selected").toBool());
        v.shoot(QStringLiteral("settings_dark"));
        v.shell->setDropHighlight(true);
        QTRY_VERIFY(v.find(QStringLiteral("drop-highlight"))->isVisible());
        v.shoot(QStringLiteral("drop_highlight_dark"));
    }

    void arabicMirrorsTheShell()
    {
        // Set before the view is made, so the shell is mirrored from its first layout. The inner
        // block destroys the view before the language is changed back for the tests that follow.
        waitTask(m_translations->setLanguage(QStringLiteral("ar")));
        {
            ShellView v({1280, 800}, false);
            QQuickItem* rail = v.find(QStringLiteral("left-nav-rail"));
            // Mirrored, the 240 pixel rail sits at the right end: 1280 - 240 = 1040.
            QTRY_COMPARE(rail->mapToScene({0, 0}).x(), 1040.0);
            v.shoot(QStringLiteral("arabic_1280"));
        }
        waitTask(m_translations->setLanguage(QStringLiteral("en")));
    }

    void captionGlyphsAreCrispAtEveryScale()
    {
        const QList<double> ratios{1, 1.25, 1.5, 2};
        const int zoom = 8;
        // Four glyphs across and four ratios down. A cell is 32 pixels, the largest glyph at ratio
        // 2, enlarged 8 times to 256, and five gaps of 8 surround the cells: 4 × 256 + 40 = 1064
        // on each side.
        QImage sheet(4 * 32 * zoom + 5 * 8, 4 * 32 * zoom + 5 * 8, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter sheetPainter(&sheet);
        for (int row = 0; row < ratios.size(); ++row) {
            const double r = ratios[row];
            for (int kind = 0; kind < 4; ++kind) {
                // The glyph's size in real pixels: 16 × 1.25 = 20 and 16 × 1.5 = 24. Rounding up
                // keeps a fractional size from being cut off.
                const int side = int(std::ceil(16 * r));
                QImage glyph(side, side, QImage::Format_ARGB32_Premultiplied);
                glyph.fill(Qt::transparent);
                // Lets the painter work in a 16 by 16 logical space whatever the ratio is.
                glyph.setDevicePixelRatio(r);
                QPainter painter(&glyph);
                QVERIFY(paintCaptionGlyph(painter, CaptionGlyphKind(kind), Qt::black, {16, 16}, r));
                // Painting has to end before the image is changed and its pixels are read.
                painter.end();
                // Back to 1, so the image is copied to the sheet by its real pixels and not scaled
                // down by the ratio.
                glyph.setDevicePixelRatio(1);
                if (kind == int(CaptionGlyphKind::minimize)) {
                    // The bar's rows are fully covered or untouched: no blurred edge.
                    const auto g = captionGlyphGeometry(CaptionGlyphKind::minimize, {16, 16}, r);
                    // The geometry is in real pixels, so it can index the image. The bar's top row
                    // must be opaque, while the row above it and the row at its bottom value, the
                    // first one past the bar, must be empty.
                    const int x = int(g->bar.center().x());
                    QCOMPARE(glyph.pixelColor(x, int(g->bar.top())).alpha(), 255);
                    QCOMPARE(glyph.pixelColor(x, int(g->bar.top()) - 1).alpha(), 0);
                    QCOMPARE(glyph.pixelColor(x, int(g->bar.bottom())).alpha(), 0);
                }
                // Cells are 264 apart, the 256 of a cell plus a gap of 8, so the second column
                // starts at 8 + 264 = 272. Smaller ratios fill just part of their cell.
                sheetPainter.drawImage(QRect(8 + kind * (32 * zoom + 8), 8 + row * (32 * zoom + 8), side * zoom,
                                             side * zoom),
                                       glyph);
            }
        }
        sheetPainter.end();
        sheet.save(shotFolder() + QStringLiteral("/caption_glyphs.png"));
    }

private:
    // Kept so that a test can switch the language of the service that initTestCase() installed.
    std::shared_ptr<l10n::TranslationService> m_translations;
};

KORVEL_TEST_CLASS(ShellViewsTest);
#include "tst_shell_views.moc"
