/*
 * Checks PlatformIcon against a table of site names: whether an image exists, whether the site
 * counts as white in dark, and what the white variant's pixels look like. Qt Test calls siteAssets
 * once per row of siteAssets_data, pairing the two by the _data suffix.
 */
#include "features/download_list/presentation/platform_icon.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// The sites' own icons load from the application's resources; a nearly
// black site is drawn white on a dark theme; a site without an icon has
// none, so its glyph is drawn.
class PlatformIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void siteAssets_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("hasAsset");
        QTest::addColumn<bool>("whiteInDark");
        QTest::newRow("youtube") << "youtube" << true << false;
        QTest::newRow("facebook") << "facebook" << true << false;
        QTest::newRow("instagram") << "instagram" << true << false;
        QTest::newRow("tiktok") << "tiktok" << true << true;
        QTest::newRow("x") << "x" << true << true;
        // Covers two rules at once: the lookup ignores case, and twitter gives the same results as
        // x.
        QTest::newRow("twitter, upper case") << "Twitter" << true << true;
        QTest::newRow("reddit") << "reddit" << true << false;
        QTest::newRow("pinterest") << "pinterest" << true << false;
        QTest::newRow("vimeo") << "vimeo" << false << false;
        QTest::newRow("unknown") << "unknown" << false << false;
    }
    void siteAssets() {
        QFETCH(QString, site);
        QFETCH(bool, hasAsset);
        QFETCH(bool, whiteInDark);
        const QImage image = PlatformIcon::asset(site, QSize(32, 32), false);
        QCOMPARE(!image.isNull(), hasAsset);
        QCOMPARE(PlatformIcon::whiteInDark(site), whiteInDark);
        // Sites without an icon end here, after both expectations were compared; the rest needs a
        // real image.
        if (image.isNull())
            return;
        QCOMPARE(image.size(), QSize(32, 32));
        const QImage white = PlatformIcon::asset(site, QSize(32, 32), true);
        int opaque = 0;
        for (int y = 0; y < white.height(); ++y) {
            for (int x = 0; x < white.width(); ++x) {
                const QColor pixel = white.pixelColor(x, y);
                // Partly transparent edge pixels are skipped, so only fully opaque ones must be
                // exactly white.
                if (pixel.alpha() < 255)
                    continue;
                ++opaque;
                QCOMPARE(pixel, QColor(Qt::white));
            }
        }
        // A fully transparent image would get through the loop without one comparison, so at least
        // one opaque pixel is required.
        QVERIFY(opaque > 0);
    }
};

KORVEL_TEST_CLASS(PlatformIconTest);
#include "tst_platform_icon.moc"
