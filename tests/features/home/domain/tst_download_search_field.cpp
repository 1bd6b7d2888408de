/*
 * Pins the layout of the download search field per brand and place, and the rule that decides
 * whether the field survives when the toolbar overflows. Both tests are table-driven: a _data slot
 * fills named columns, and Qt Test runs the slot of the same name once per row. The two rules
 * agree on dunvale, whose field stays open and is kept in a normal row but not at the library
 * root.
 */
#include "features/home/domain/download_search_field.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class DownloadSearchFieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void configPerBrandAndPlace_data()
    {
        // QFETCH finds a column by the variable's name and checks its type, so these names and
        // types must match the variables fetched in configPerBrandAndPlace. The brand travels as
        // an int and is cast back there.
        QTest::addColumn<int>("brand");
        QTest::addColumn<bool>("playlistRoot");
        QTest::addColumn<QString>("filterSearch");
        QTest::addColumn<QString>("hintKey");
        QTest::addColumn<bool>("alwaysExpanded");
        QTest::addColumn<int>("expandedWidth");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("darkGlyph");
        const QString downloads = QStringLiteral("home.searchPlaceholder");
        const QString playlists = QStringLiteral("home.playlistSearchPlaceholder");
        QTest::newRow("korvel folds") << int(Brand::korvel) << false << QString() << downloads << false << 320 << 38 << 18;
        // Differs from the row above only in the search text, which flips alwaysExpanded to true;
        // sizes and hint stay as they were.
        QTest::newRow("korvel with a search stays open") << int(Brand::korvel) << false << QStringLiteral("clip") << downloads
                                                         << true << 320 << 38 << 18;
        QTest::newRow("murello") << int(Brand::murello) << false << QString() << downloads << false << 210 << 36 << 18;
        QTest::newRow("ostrane library root") << int(Brand::ostrane) << true << QString() << playlists << false << 320 << 38 << 18;
        QTest::newRow("dunvale row stays open") << int(Brand::dunvale) << false << QString() << QStringLiteral("common.search")
                                                << true << 210 << 40 << 20;
        // At the library root dunvale gives up its always-open field and takes the playlist hint;
        // the next row shows a search opening it again.
        QTest::newRow("dunvale library root folds") << int(Brand::dunvale) << true << QString() << playlists << false << 210 << 40 << 20;
        QTest::newRow("dunvale library root with a search") << int(Brand::dunvale) << true << QStringLiteral("mix") << playlists
                                                            << true << 210 << 40 << 20;
    }
    void configPerBrandAndPlace()
    {
        QFETCH(int, brand);
        QFETCH(bool, playlistRoot);
        QFETCH(QString, filterSearch);
        QFETCH(QString, hintKey);
        QFETCH(bool, alwaysExpanded);
        QFETCH(int, expandedWidth);
        QFETCH(int, height);
        QFETCH(int, darkGlyph);
        const DownloadSearchFieldConfig config = downloadSearchFieldConfig(Brand(brand), playlistRoot, filterSearch);
        // Compares the whole struct in one go. The braces fill it by position, so this list must
        // follow the declaration order of its fields; the three ints would swap without a compile
        // error.
        QCOMPARE(config, (DownloadSearchFieldConfig{hintKey, alwaysExpanded, expandedWidth, height, darkGlyph}));
    }

    void overflowKeepsTheSearchWhileItIsInUse_data()
    {
        QTest::addColumn<int>("brand");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("filterSearch");
        QTest::addColumn<bool>("playlistRoot");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("idle: trailing controls") << int(Brand::korvel) << false << QString() << false << false;
        QTest::newRow("focused") << int(Brand::korvel) << true << QString() << false << true;
        // A single letter is enough to keep the field, even without focus.
        QTest::newRow("a search in force") << int(Brand::murello) << false << QStringLiteral("a") << false << true;
        QTest::newRow("dunvale row") << int(Brand::dunvale) << false << QString() << false << true;
        // Same inputs as the row above except playlistRoot, which turns the answer from true to
        // false.
        QTest::newRow("dunvale library root") << int(Brand::dunvale) << false << QString() << true << false;
    }
    void overflowKeepsTheSearchWhileItIsInUse()
    {
        QFETCH(int, brand);
        QFETCH(bool, focused);
        QFETCH(QString, filterSearch);
        QFETCH(bool, playlistRoot);
        QFETCH(bool, keeps);
        QCOMPARE(shouldPreserveDownloadSearchInOverflow(Brand(brand), focused, filterSearch, playlistRoot), keeps);
    }
};

KORVEL_TEST_CLASS(DownloadSearchFieldTest);
#include "tst_download_search_field.moc"
