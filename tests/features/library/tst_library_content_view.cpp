/*
 * Renders the library screen in a 1280 by 720 window, measures where a folder card and a media
 * card land in the scene, and saves a screenshot for each data row. The rows vary only language
 * and theme. Each run fills a fresh fixture first, opens the screen state on it, and hands that
 * state to the scene as a required property, so the state has to exist before the view does.
 */
#include "library_screen_fixture.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Both replacements look for exact text in the shared host scene. If that text changes there,
// nothing is replaced and no error is raised here; the scene then lacks the LibraryScreen or its
// import, and the test fails later.
const QByteArray kFoldersScene = QByteArray(kThemedHostScene).replace(
    "required property bool dark\n",
    "required property bool dark\n    required property LibraryScreenState screenState\n"
    "    LibraryScreen { anchors.fill: parent; state: screenState }\n").replace("import QtQuick\n", "import QtQuick\nimport Korvel.Library\n");

} // namespace

// Folders' grid as a person sees it: the folder's card first, then the
// media's, a missing file said so in place of its size; light and dark, and
// mirrored in Arabic, where the cards run from the right.
class LibraryContentViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void gridShots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("en") << QStringLiteral("en_US") << false;
        QTest::newRow("en-dark") << QStringLiteral("en_US") << true;
        QTest::newRow("ar") << QStringLiteral("ar") << false;
    }
    void gridShots()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        // Declared before the fixture and the view, so it is destroyed after both and the language
        // holds for as long as the screen exists.
        EnglishTranslations translations(language);
        ScreenFixture f;
        f.create(QStringLiteral("Music"));
        f.addLooseFile(f.folder("Harbour lights.mp4"));
        f.addLooseFile(f.folder("Morning walk with a title far too long for one card.mkv"));
        const LibraryMediaItem gone = f.addLooseFile(f.folder("gone.mp3"));
        // Only the stored availability is changed, and before open(), so the card's missing state
        // comes from the database row.
        f.exec(QStringLiteral("physical_assets"),
               QStringLiteral("UPDATE physical_assets SET availability = 'missing' WHERE id = ?1"), {gone.id});
        LibraryScreenState& screen = f.open();
        screen.setGridView(true);
        // The view gets a plain pointer to the state inside the fixture; being declared after the
        // fixture, it goes first.
        auto view = makeView(kFoldersScene,
                             {{QStringLiteral("dark"), dark}, {QStringLiteral("screenState"), QVariant::fromValue<QObject*>(&screen)}},
                             QSize(1280, 720));
        QVERIFY(view);
        QQuickItem* folder = waitForItem(*view, QStringLiteral("library-folder-card-Music"));
        QQuickItem* missing = waitForItem(*view, QStringLiteral("library-media-card-gone.mp3"));
        QVERIFY(folder && missing);
        // The widest cell is 248 pixels, of which 8 are the gap after the card.
        QVERIFY(folder->width() <= 240);
        const qreal folderX = folder->mapToScene(QPointF(0, 0)).x();
        const qreal cardX = missing->mapToScene(QPointF(0, 0)).x();
        // The folder stands first: at the start of its row, the media below it.
        QVERIFY(missing->mapToScene(QPointF(0, 0)).y() > folder->mapToScene(QPointF(0, 0)).y());
        QVERIFY2(qAbs(folderX - cardX) < 1, qPrintable(QStringLiteral("folder at %1, card at %2").arg(folderX).arg(cardX)));
        // mapToScene gives the left edge in both directions, so in Arabic even that edge must lie
        // past 640 of 1280.
        if (language == QStringLiteral("ar"))
            QVERIFY(folderX > view->width() / 2);
        else
            QVERIFY(folderX < view->width() / 2);
        QVERIFY(saveWindowShot(*view, screenshotFolder() + QStringLiteral("/library-grid-") + shotSuffix(*view)
                                          + QStringLiteral(".png")));
    }
};

KORVEL_TEST_CLASS(LibraryContentViewTest);

#include "tst_library_content_view.moc"
