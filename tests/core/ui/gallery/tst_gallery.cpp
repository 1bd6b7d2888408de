/*
 * Renders the shared interface components in real windows and checks pixels, positions and
 * behaviour under each theme, language and scene. initTestCase() prepares what the tests share: a
 * test picture, a local server that offers it beside a broken one, the image cache and the
 * translations. Most tests then call load(), which creates the gallery window and opens a scene,
 * and grab(), which waits for it to settle and returns its image. The direction tests show a
 * separate dialog host in a QQuickView instead. Helpers record failures without stopping their
 * caller, so tests look at QTest::currentTestFailed() or at a null window after calling them.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_files.h"
#include "core/l10n/translation_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/ui/app_file_picker.h"
#include "core/ui/quick_file_dialog_backend.h"
#include "support/local_http_server.h"
#include "support/loopback_image_cache.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <httplib.h>

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

// Plugins that are linked statically are not registered unless something refers to them. These
// imports do so, and without them the engine could not find the modules the gallery's QML uses.
Q_IMPORT_QML_PLUGIN(Korvel_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Korvel_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_Ui_CorePlugin)
Q_IMPORT_QML_PLUGIN(Korvel_UiPlugin)

using namespace korvel;
using test::waitTask;

namespace {

// The left and right ends of the test picture's gradient. initTestCase() paints with them and
// cachedImages() looks for them on screen.
const QColor PictureStart(0x1D, 0x4E, 0xD8);
const QColor PictureEnd(0xF4, 0xA7, 0xB5);

// Compares channel by channel and ignores alpha. With a tolerance of 24, a red of 29 matches
// anything from 5 to 53.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// Loads the gallery of every shared component in each theme, language and
// scene, grabs it, and checks what a person would look for. With
// KORVEL_SCREENSHOT_DIR set, the PNGs are kept there.
class GalleryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_imagePath;
    QString m_outDir;
    test::LocalHttpServer m_server;
    // Members are initialised in the order they are declared, so the store is open before any test
    // function runs. It lives in memory, so changing the language here leaves the user's settings
    // alone.
    std::shared_ptr<PreferenceStore> m_preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<l10n::TranslationService> m_translations;
    std::unique_ptr<test::LoopbackImageCache> m_images;

    // A loaded window with the engine that runs it. Members are destroyed in reverse order, so the
    // window goes before the engine its QML objects depend on. A null window means that loading
    // failed.
    struct Gallery {
        std::unique_ptr<QQmlEngine> engine;
        std::unique_ptr<QQuickWindow> window;
        // Searches the whole object tree by objectName and gives null when nothing matches.
        QQuickItem* item(const QString& name) const {
            return window->findChild<QQuickItem*>(name);
        }
        QObject* object(const QString& name) const { return window->findChild<QObject*>(name); }
    };

    // The language is set before the component is created, so texts and direction are right from
    // the first frame. Any failure returns an empty Gallery, which is why callers check the window
    // first.
    Gallery load(bool dark, bool highContrast, const QString& language, const QString& scene) {
        waitTask(m_translations->setLanguage(language));
        Gallery gallery;
        gallery.engine = std::make_unique<QQmlEngine>();
        // Qt 6.4 does not look for modules under the resource prefix by itself.
        gallery.engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(gallery.engine.get(),
                                QUrl::fromLocalFile(qEnvironmentVariable("KORVEL_SOURCE_DIR") +
                                                    QStringLiteral("/tests/core/ui/gallery/Gallery.qml")));
        const QString base = m_server.baseUrl();
        // Initial properties are in place before the component completes, so the gallery starts in
        // the requested theme and scene and does not switch to it afterwards.
        std::unique_ptr<QObject> root(component.createWithInitialProperties(
            {{"dark", dark},
             {"highContrast", highContrast},
             {"scene", scene},
             {"imagePath", m_imagePath},
             {"webImageUrl", base + QStringLiteral("/picture.png")},
             {"brokenWebImageUrl", base + QStringLiteral("/broken.png")}}));
        if (!root) {
            qWarning() << component.errors();
            return {};
        }
        // Ownership passes from root to the gallery here. The scene is opened further down, once
        // the window is exposed.
        gallery.window.reset(qobject_cast<QQuickWindow*>(root.release()));
        if (!gallery.window || !QTest::qWaitForWindowExposed(gallery.window.get()))
            return {};
        QMetaObject::invokeMethod(gallery.window.get(), "openScene");
        return gallery;
    }

    // Waits until the scene's popups are open and every image has settled,
    // then for two more frames, and grabs the window.
    QImage grab(const Gallery& gallery, const QString& name) {
        QQuickWindow& window = *gallery.window;
        // Status 2 is loading, for Qt's images and for the cached surface alike. A picture that
        // failed to load has another status and so counts as settled; otherwise the deliberately
        // missing one would keep this waiting until the timeout.
        const auto settled = [&window] {
            QVariant ready;
            QMetaObject::invokeMethod(&window, "sceneReady", Q_RETURN_ARG(QVariant, ready));
            const auto items = window.findChildren<QQuickItem*>();
            return ready.toBool() && std::none_of(items.begin(), items.end(), [](const QQuickItem* item) {
                       return (item->inherits("QQuickImageBase") || item->inherits("korvel::CachedImageSurface")) &&
                              item->property("status").toInt() == 2;
                   });
        };
        // On failure the QTRY and QVERIFY macros leave the function with a plain return, which
        // does not compile in one that returns an image. Inside a lambda they end only the lambda,
        // so grab() carries on after a timeout and its caller has to check whether the test has
        // failed.
        [&] { QTRY_VERIFY(settled()); }();
        // Two frames: a canvas paints in the first and shows in the second.
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        // Each pass asks for a repaint and waits for the swap, because a window with nothing to
        // redraw may not produce a frame by itself.
        for (int frame = 0; frame < 2; ++frame) {
            window.update();
            [&] { QVERIFY(swapped.wait()); }();
        }
        QImage image = window.grabWindow();
        image.save(QDir(m_outDir).filePath(QStringLiteral("gallery-") + name + QStringLiteral(".png")));
        return image;
    }

    static QPointF topLeftInScene(const QQuickItem* item) { return item->mapToScene(QPointF(0, 0)); }

    // The dialog host shown in the view, with `opener` called on it.
    static void showDialogHost(QQuickView& view, const char* opener) {
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl::fromLocalFile(qEnvironmentVariable("KORVEL_SOURCE_DIR") +
                                           QStringLiteral("/tests/core/ui/gallery/DialogHost.qml")));
        // A failed check here returns from this helper alone, so the tests that call it check
        // QTest::currentTestFailed() before they use the view.
        QVERIFY2(view.errors().isEmpty(), qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QMetaObject::invokeMethod(view.rootObject(), opener);
    }

    // The shown item of that name: the update gate holds its own, hidden,
    // copy of the update dialog's items.
    static QQuickItem* shownItem(QQuickView& view, const QString& name) {
        // Returns null while no item of that name is visible, which lets callers retry until a
        // dialog has opened.
        for (QQuickItem* item : view.rootObject()->findChildren<QQuickItem*>(name))
            if (item->isVisible())
                return item;
        return nullptr;
    }

    // A pixel at a logical position of the window.
    static QColor pixel(const QImage& image, const QQuickWindow& window, QPointF position) {
        // The grabbed image is measured in device pixels. At a ratio of 2 the logical position
        // (10, 10) is read at (20, 20).
        const qreal ratio = window.devicePixelRatio();
        return image.pixelColor(int(position.x() * ratio), int(position.y() * ratio));
    }

private Q_SLOTS:
    void initTestCase() {
        // Web thumbnails go through the process's image cache, kept in the test's own folder.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_scratch.isValid());
        m_images = std::make_unique<test::LoopbackImageCache>(m_scratch.filePath(QStringLiteral("images")));
        // The picture has the same 16:9 shape as the 96 by 54 thumbnails, so its full width is
        // shown and both ends of the gradient can be found.
        QImage picture(320, 180, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 320, 0);
        gradient.setColorAt(0, PictureStart);
        gradient.setColorAt(1, PictureEnd);
        painter.fillRect(picture.rect(), gradient);
        // The painter has to finish before the image is saved.
        painter.end();
        m_imagePath = m_scratch.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(m_imagePath));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        // The handler runs later, after this function has returned, so it keeps its own copy of
        // the bytes.
        m_server.server().Get("/picture.png", [png](const httplib::Request&, httplib::Response& res) {
            res.set_content(png.toStdString(), "image/png");
        });
        // The reply claims to be a PNG and carries HTML, so the failure arises when the data is
        // decoded and not in the request.
        m_server.server().Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>not a picture</html>", "image/png");
        });
        m_server.start();

        const QString assets = qEnvironmentVariable("KORVEL_SOURCE_DIR") + QStringLiteral("/assets/translations");
        m_translations =
            std::make_shared<l10n::TranslationService>(l10n::translationFolderReader(assets), m_preferences);
        waitTask(m_translations->initialise(QStringLiteral("en_US")));
        AppLocalizations::install(m_translations);

        m_outDir = qEnvironmentVariable("KORVEL_SCREENSHOT_DIR", m_scratch.path());
        QDir().mkpath(m_outDir);
    }
    void cleanupTestCase() {
        // The localisation hook and the image cache serve the whole process, so both are released
        // here and not left to the destruction of the test object.
        AppLocalizations::install(nullptr);
        m_images.reset();
    }

    void screenshots_data() {
        // Five scenes, two languages and four themes make 40 rows. A tag such as "page-hc-dark-ar"
        // also becomes part of the screenshot's file name, so tags must stay unique.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("scene");
        const QString en = QStringLiteral("en"), ar = QStringLiteral("ar");
        for (const QString& scene : {QStringLiteral("page"), QStringLiteral("popups"), QStringLiteral("dialogs"),
                                     QStringLiteral("confirm"), QStringLiteral("gate")}) {
            for (const QString& language : {en, ar}) {
                for (const auto& [dark, highContrast, name] :
                     {std::tuple(false, false, "light"), std::tuple(true, false, "dark"),
                      std::tuple(false, true, "hc-light"), std::tuple(true, true, "hc-dark")}) {
                    QTest::addRow("%s-%s-%s", qPrintable(scene), name, qPrintable(language))
                        << dark << highContrast << language << scene;
                }
            }
        }
    }
    void screenshots() {
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        QFETCH(QString, language);
        QFETCH(QString, scene);
        const Gallery gallery = load(dark, highContrast, language, scene);
        QVERIFY(gallery.window);
        const QImage image = grab(gallery, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(image.size(), QSize(1280, 960) * gallery.window->devicePixelRatio());
        // The page background is the theme's: dark themes give a dark corner
        // (a dialog's barrier darkens every corner).
        const QColor corner = image.pixelColor(image.width() - 2, image.height() - 2);
        const bool dialog = scene == QLatin1String("dialogs") || scene == QLatin1String("confirm");
        const bool gate = scene == QLatin1String("gate");
        // In a light theme the corner is dark only where a barrier covers the page, so the light
        // "page" and "popups" scenes must have a light one.
        QCOMPARE(corner.lightness() < 128, dark || dialog || gate);

        // The open popups mirror with the window in a right-to-left language.
        const bool rtl = language == QLatin1String("ar");
        // Popups that the current scene has not opened are skipped, so one list serves all the
        // scenes.
        for (const char* name : {"gallery-menu", "gallery-tooltip", "gallery-confirm", "gallery-update", "toast-host",
                                 "mandatory-update-gate"}) {
            const QObject* popup = gallery.object(QString::fromLatin1(name));
            if (popup->property("opened").toBool())
                QVERIFY2(popup->property("mirrored").toBool() == rtl, name);
        }

        if (dialog) {
            // The toast lies above the dialog's barrier, undimmed, at the
            // bottom-start corner; a progress toast stays at the bottom right.
            const QObject* host = gallery.object(QStringLiteral("toast-host"));
            const QQuickItem* card = gallery.item(QStringLiteral("toast-card"));
            QVERIFY(card);
            const QPointF at = topLeftInScene(card);
            const bool progress = scene == QLatin1String("confirm");
            const qreal cardX = host->property("x").toReal();
            const qreal cardWidth = host->property("width").toReal();
            // In the 1280-wide window a card 400 wide would sit at 1280 - 400 - 16 = 864 on the
            // right, or at 16 on the left. The progress toast takes the right side in both
            // languages, while the other one changes sides with the direction.
            if (progress || rtl)
                QCOMPARE(cardX, 1280 - cardWidth - 16);
            else
                QCOMPARE(cardX, 16.0);
            const QColor cardColor = host->property("cardColor").value<QColor>();
            // The sample lies 4 pixels in from the top corner at the card's end side. The
            // tolerance of 2 is tight, so a card dimmed by the barrier would fail.
            const QPointF inside(rtl ? at.x() + 4 : at.x() + card->width() - 4, at.y() + 4);
            QVERIFY2(near(pixel(image, *gallery.window, inside), cardColor, 2),
                     qPrintable(pixel(image, *gallery.window, inside).name() + QStringLiteral(" != ") +
                                cardColor.name()));
        }
    }

    void dialogsFollowTheLanguagesDirection_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }
    // Dialogs live in the overlay, outside the page's mirrored tree; in a
    // right-to-left language their rows still run from the right.
    void dialogsFollowTheLanguagesDirection() {
        QFETCH(QString, language);
        // The translation service is shared by the class, so the test puts English back when it
        // ends.
        waitTask(m_translations->setLanguage(language));
        QQuickView view;
        showDialogHost(view, "openDialogs");
        if (QTest::currentTestFailed())
            return;
        const auto find = [&view](const char* name) { return shownItem(view, QString::fromLatin1(name)); };
        // Dialogs take a moment to open, so each lookup is repeated until the item exists and is
        // visible.
        QTRY_VERIFY(find("confirm-dialog-confirm") && find("confirm-dialog-confirm")->isVisible());
        QTRY_VERIFY(find("update-dialog-status-icon") && find("update-dialog-status-icon")->isVisible());
        // Comparing each position test with this flag covers both directions in one line: "confirm
        // is left of cancel" must be false in English and true in Arabic.
        const bool rtl = language == QLatin1String("ar");
        // Confirm follows Cancel in reading order.
        QCOMPARE(topLeftInScene(find("confirm-dialog-confirm")).x() < topLeftInScene(find("confirm-dialog-cancel")).x(),
                 rtl);
        // The update status icon leads its line, at the dialog's start side.
        const QObject* update = view.rootObject()->findChild<QObject*>(QStringLiteral("host-update"));
        // The icon is measured against the middle of the update dialog itself, since the dialog
        // need not be centred in the view.
        const qreal middle = update->property("x").toReal() + update->property("width").toReal() / 2;
        QCOMPARE(topLeftInScene(find("update-dialog-status-icon")).x() > middle, rtl);
        QTRY_VERIFY(view.grabWindow().save(QDir(m_outDir).filePath(QStringLiteral("dialogs-") + language +
                                                                     QStringLiteral(".png"))));
        waitTask(m_translations->setLanguage(QStringLiteral("en")));
    }

    // The update gate and menus live in the overlay too; in a right-to-left
    // language the gate's status icon leads from the right and the menu's
    // items mirror.
    void theGateAndMenusFollowTheLanguagesDirection_data() { dialogsFollowTheLanguagesDirection_data(); }
    void theGateAndMenusFollowTheLanguagesDirection() {
        QFETCH(QString, language);
        waitTask(m_translations->setLanguage(language));
        QQuickView view;
        showDialogHost(view, "openGateAndMenu");
        if (QTest::currentTestFailed())
            return;
        // The name exists in the update dialog as well as in the gate, so the search has to go
        // through shownItem() to get the copy on screen.
        const auto shownIcon = [&view] { return shownItem(view, QStringLiteral("update-dialog-status-icon")); };
        QTRY_VERIFY(shownIcon());
        // The item is looked up once, and the next line waits for it to become visible.
        QQuickItem* menuItem = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("host-menu-item"));
        QTRY_VERIFY(menuItem && menuItem->isVisible());
        const bool rtl = language == QLatin1String("ar");
        QCOMPARE(topLeftInScene(shownIcon()).x() > view.width() / 2.0, rtl);
        QCOMPARE(menuItem->property("mirrored").toBool(), rtl);
        QTRY_VERIFY(view.grabWindow().save(QDir(m_outDir).filePath(QStringLiteral("gate-") + language +
                                                                     QStringLiteral(".png"))));
        waitTask(m_translations->setLanguage(QStringLiteral("en")));
    }

    void disabledMenuItemsStandApart_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("highContrast");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("hc-light") << false << true;
        QTest::newRow("hc-dark") << true << true;
    }
    // A disabled item's text shows clearly weaker against the menu than an
    // enabled one's, high contrast included.
    void disabledMenuItemsStandApart() {
        QFETCH(bool, dark);
        QFETCH(bool, highContrast);
        const Gallery gallery = load(dark, highContrast, QStringLiteral("en"), QStringLiteral("popups"));
        QVERIFY(gallery.window);
        const QImage image = grab(gallery, QStringLiteral("menu-") + QString::fromLatin1(QTest::currentDataTag()));
        // The strongest difference from the item's own background across its text.
        const auto ink = [&](const QString& name) {
            // A missing item gives -1, which the check after the two measurements tells apart from
            // an item whose text cannot be seen, which gives 0.
            const QQuickItem* item = gallery.item(name);
            if (!item)
                return -1;
            const QPointF at = topLeftInScene(item);
            // The background is read near the item's top right corner, away from the text, so the
            // measure also works when the item has a fill of its own.
            const int background = pixel(image, *gallery.window, at + QPointF(item->width() - 4, 4)).lightness();
            int strongest = 0;
            // Scans the left half, where the English text starts, and leaves out a margin at the
            // edges. With a background lightness of 250 and a darkest text pixel of 30 the result
            // is 220.
            for (qreal y = 4; y < item->height() - 4; y += 1) {
                for (qreal x = 8; x < item->width() / 2; x += 1)
                    strongest = std::max(
                        strongest, std::abs(pixel(image, *gallery.window, at + QPointF(x, y)).lightness() - background));
            }
            return strongest;
        };
        const int enabled = ink(QStringLiteral("gallery-menu-copy"));
        const int disabled = ink(QStringLiteral("gallery-menu-delete"));
        // Without this check two blank items, or a missing one, could slip through to the
        // comparison.
        QVERIFY(enabled > 0 && disabled >= 0);
        // If the enabled text differs from its background by 200, the disabled text has to stay
        // below 140.
        QVERIFY2(disabled < enabled * 0.7, qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(enabled)));
    }

    // Local and web pictures decode at the shown size and are clipped to
    // their rounded corners; a missing file shows the neutral tile, and a
    // broken address falls back to the second address, trimmed.
    void cachedImages() {
        const Gallery gallery = load(false, false, QStringLiteral("en"), QStringLiteral("page"));
        QVERIFY(gallery.window);
        const QImage image = grab(gallery, QStringLiteral("cached-images"));
        QVERIFY(!QTest::currentTestFailed());
        const QQuickWindow& window = *gallery.window;
        // The page's colour, read from an empty corner, is what must show through outside the
        // rounded corners. The point (1, 1) lies about 15.6 from the arc's centre at (12, 12),
        // which is beyond the radius of 12.
        const QColor background = image.pixelColor(image.width() - 2, image.height() - 2);
        // The expected decode size is in device pixels: 96 by 54 at a ratio of 1, and 192 by 108
        // at a ratio of 2.
        const QSize shown = QSize(96, 54) * window.devicePixelRatio();

        for (const char* name : {"image-local", "image-web"}) {
            const QQuickItem* view = gallery.item(QString::fromLatin1(name));
            QVERIFY(view);
            const auto* surface = view->findChild<QQuickItem*>(QStringLiteral("cached-image-surface"));
            QVERIFY(surface);
            QCOMPARE(surface->property("status").toInt(), 1);
            QCOMPARE(surface->property("decodedSize").toSize(), shown);
            const QPointF at = topLeftInScene(view);
            // Inside: the picture's own colours, start to end.
            QVERIFY(near(pixel(image, window, at + QPointF(3, 27)), PictureStart, 24));
            QVERIFY(near(pixel(image, window, at + QPointF(92, 27)), PictureEnd, 24));
            // Each corner lies outside the 12-px rounding: the page shows.
            for (const QPointF corner : {QPointF(1, 1), QPointF(94.5, 1), QPointF(1, 52.5), QPointF(94.5, 52.5)})
                QVERIFY2(near(pixel(image, window, at + corner), background, 2), name);
        }

        const QQuickItem* missing = gallery.item(QStringLiteral("image-missing"));
        const auto* tile = missing->findChild<QQuickItem*>(QStringLiteral("cached-image-tile"));
        QVERIFY(tile && tile->isVisible());

        const QQuickItem* fallback = gallery.item(QStringLiteral("image-fallback"));
        // There is one surface for each address, the first address leading. The first must be
        // hidden after its failure and the second ready, with status 1.
        const auto surfaces = fallback->findChildren<QQuickItem*>(QStringLiteral("cached-image-surface"));
        QCOMPARE(surfaces.size(), 2);
        QVERIFY(!surfaces.at(0)->isVisible());
        QCOMPARE(surfaces.at(1)->property("status").toInt(), 1);
        // The middle must differ from the page by more than 30 in at least one channel, which
        // shows that the picture was really painted and not merely reported as ready.
        QVERIFY(!near(pixel(image, window, topLeftInScene(fallback) + QPointF(48, 27)), background, 30));
    }

    // A toast above a dialog takes the clicks on its card; a click beside it
    // reaches the dialog's barrier.
    void aToastAboveADialogTakesOnlyItsOwnClicks() {
        const Gallery gallery = load(false, false, QStringLiteral("en"), QStringLiteral("dialogs"));
        QVERIFY(gallery.window);
        grab(gallery, QStringLiteral("toast-clicks"));
        QVERIFY(!QTest::currentTestFailed());
        QObject* update = gallery.object(QStringLiteral("gallery-update"));
        QObject* host = gallery.object(QStringLiteral("toast-host"));
        const QQuickItem* close = gallery.item(QStringLiteral("toast-close"));
        QVERIFY(close && close->isVisible());
        // The click goes to the window, so the button's centre is converted to window coordinates
        // first.
        const QPoint onClose = close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
        QTest::mouseClick(gallery.window.get(), Qt::LeftButton, {}, onClose);
        QTRY_VERIFY(!host->property("visible").toBool());
        // The toast closed and the dialog is still fully open, so the click did not pass through
        // to the barrier below.
        QVERIFY(update->property("opened").toBool());
        // This point is well away from the dialog, so the click lands on the barrier and closes
        // it. Waiting on "visible" also covers a closing transition.
        QTest::mouseClick(gallery.window.get(), Qt::LeftButton, {}, QPoint(1200, 900));
        QTRY_VERIFY(!update->property("visible").toBool());
    }

    // Enter or Space right after the confirm dialog opens cancels it.
    void confirmKeysCancel_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }
    void confirmKeysCancel() {
        QFETCH(int, key);
        const Gallery gallery = load(false, false, QStringLiteral("en"), QStringLiteral("confirm"));
        QVERIFY(gallery.window);
        QObject* confirm = gallery.object(QStringLiteral("gallery-confirm"));
        // The key is sent once the dialog has fully opened; before that, focus might not yet be on
        // its buttons.
        QTRY_VERIFY(confirm->property("opened").toBool());
        // The signal is declared in QML and has no C++ member to point to, so the spy is given its
        // signature as text.
        QSignalSpy answered(confirm, SIGNAL(answered(bool)));
        QTest::keyClick(gallery.window.get(), Qt::Key(key));
        QTRY_COMPARE(answered.count(), 1);
        QCOMPARE(answered.at(0).at(0).toBool(), false);
        QVERIFY(!confirm->property("visible").toBool());
    }

    // With no window of the application on screen, Qt's folder dialog is
    // drawn in the window kept for such dialogs (Qt leaves a few of that
    // dialog's textures behind each time it draws it: .ci/lsan.supp).
    void anOwnerlessFolderDialogIsDrawnInAWindowOfItsOwn() {
        // The LeakSanitizer suppression matches this class and function by name, so renaming
        // either one means changing that text too. The check needs the windows of earlier tests to
        // be gone, which holds because each test destroys its own.
        QVERIFY(!QuickFileDialogBackend::ownerWindow());
        AppFilePicker picker(std::make_shared<QuickFileDialogBackend>());
        // The call opens the dialog at once and returns a task that finishes when the dialog is
        // answered. It is kept for later, since waiting here would block before the test could
        // accept the dialog.
        auto choosing = picker.getDirectoryPath(QStringLiteral("Save to"), m_scratch.path());
        QQuickWindow* own = QuickFileDialogBackend::ownerWindow();
        QVERIFY(own);
        QVERIFY(QTest::qWaitForWindowExposed(own));
        // The spy is created before the repaint is requested, so the swap it waits for cannot be
        // missed.
        QSignalSpy swapped(own, &QQuickWindow::frameSwapped);
        own->update();
        QVERIFY(swapped.wait());
        const QImage image = own->grabWindow();
        image.save(QDir(m_outDir).filePath(QStringLiteral("gallery-ownerless-folder-dialog.png")));
        // The dialog covers the window: its frame and header are drawn, not just
        // the window's white.
        int drawn = 0;
        // Reads one pixel in sixteen, so more than 200 hits stand for roughly 3200 drawn pixels.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                drawn += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
        }
        QVERIFY2(drawn > 200, qPrintable(QString::number(drawn)));

        QObject* dialog = own->findChild<QObject*>(QStringLiteral("app-file-dialog"));
        QVERIFY(dialog);
        // The folder has to be selected before the dialog is accepted, because accepting completes
        // the task with that choice. Both steps go through the meta-object, so the dialog's type
        // need not be known here.
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(m_scratch.path()));
        QMetaObject::invokeMethod(dialog, "accept");
        QCOMPARE(waitTask(std::move(choosing)), m_scratch.path());
        // The dialog's own window must be hidden again once the task has its result.
        QVERIFY(!own->isVisible());
    }
};

KORVEL_TEST_CLASS(GalleryTest);
#include "tst_gallery.moc"
