/*
 * Tests three pieces of interface logic without drawing anything: the order and actions of global
 * banners, the path and size rules for cached images, and the decision to block the program for an
 * update. Banners go in as JavaScript values, as QML would pass them, while the other two are
 * static functions fed with plain values. The slots share no state, so they can run in any order.
 */
#include "core/ui/app_global_banner_model.h"
#include "core/ui/cached_image_rules.h"
#include "core/ui/mandatory_update_gate.h"
#include "support/test_registry.h"

#include <QJSEngine>
#include <QTest>
#include <limits>

using namespace korvel;

class UiModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bannersSortByPriorityKeepingTheCallersOrder() {
        // The banner values and their callback belong to this engine, so it is declared before the
        // model and outlives it.
        QJSEngine engine;
        engine.globalObject().setProperty(QStringLiteral("hits"), 0);
        const QJSValue banners = engine.evaluate(QStringLiteral(R"([
            {id: "tip", message: "Tip", tone: 0, priority: 2},
            {id: "offline", message: "Offline", tone: 0, priority: 1, actionLabel: "Ignored"},
            {id: "missing", message: "Missing", tone: 1, priority: 0, actionLabel: "Repair",
             onAction: function() { hits = hits + 1; }},
            {id: "slow", message: "Slow", tone: 0, priority: 1}
        ])"));
        AppGlobalBannerModel model;
        model.setBanners(banners);
        QStringList order;
        const QList<AppGlobalBannerRow> rows = model.sorted();
        for (const AppGlobalBannerRow& row : rows)
            order << row.bannerId;
        // A lower number comes first. "offline" and "slow" both have priority 1 and stay in the
        // order given, which calls for a stable sort.
        QCOMPARE(order, (QStringList{"missing", "offline", "slow", "tip"}));
        // A label without an action shows no button.
        QVERIFY(rows.at(0).hasAction);
        QVERIFY(!rows.at(1).hasAction);
        // Rows are counted in sorted order: row 0 is "missing", which the caller listed third. Row
        // 1 has a label but no callback and row 9 does not exist; both presses must do nothing, so
        // the counter ends at 1.
        model.triggerAction(0);
        model.triggerAction(1);
        model.triggerAction(9);
        QCOMPARE(engine.globalObject().property(QStringLiteral("hits")).toInt(), 1);
        model.setBanners(engine.evaluate(QStringLiteral("[]")));
        QCOMPARE(model.count(), 0);
    }

    void localPaths_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QString>("path");
        QTest::newRow("posix") << "/home/a/b.jpg" << true << "/home/a/b.jpg";
        QTest::newRow("drive backslash") << "C:\\x\\y.png" << true << "C:\\x\\y.png";
        QTest::newRow("drive slash lower") << "d:/x.png" << true << "d:/x.png";
        QTest::newRow("share") << "\\\\server\\share\\x.png" << true << "\\\\server\\share\\x.png";
        QTest::newRow("file uri") << "file:///tmp/a%20b.png" << true << "/tmp/a b.png";
        // A drive in a file URI loses the slash before its letter and gets backslashes, while the
        // posix URI above keeps its slashes and has %20 decoded.
        QTest::newRow("file uri of a drive") << "file:///C:/pics/x.png" << true << "C:\\pics\\x.png";
        // Text that is not a local path comes back unchanged from localFilePath.
        QTest::newRow("web") << "https://example.org/x.png" << false << "https://example.org/x.png";
        QTest::newRow("relative") << "folder/x.png" << false << "folder/x.png";
        QTest::newRow("empty") << "" << false << "";
    }
    void localPaths() {
        QFETCH(QString, text);
        QFETCH(bool, local);
        QFETCH(QString, path);
        QCOMPARE(CachedImageRules::isLocalPath(text), local);
        QCOMPARE(CachedImageRules::localFilePath(text), path);
    }

    void decodeSizeBoundsToTheShownPixels() {
        // Only the longer side is bounded, at 160 * 1.5 = 240; the 0 leaves the other side to
        // follow the image's shape. In the next line the height is the longer side.
        QCOMPARE(CachedImageRules::decodeSize(160, 90, 1.5, false), QSize(240, 0));
        QCOMPARE(CachedImageRules::decodeSize(90, 160, 1.5, false), QSize(0, 240));
        // 3000 pixels are cut to the ceiling of 2048.
        QCOMPARE(CachedImageRules::decodeSize(3000, 10, 1, false), QSize(2048, 0));
        QCOMPARE(CachedImageRules::decodeSize(0, 90, 1, false), QSize(0, 90));
        const double inf = std::numeric_limits<double>::infinity();
        // An infinite width counts as not known, so the height alone bounds the image: 90 * 2 =
        // 180.
        QCOMPARE(CachedImageRules::decodeSize(inf, 90, 2, false), QSize(0, 180));
        // With the last argument true both sides are bounded: 160 * 1.5 = 240 and 90 * 1.5 = 135.
        QCOMPARE(CachedImageRules::decodeSize(160, 90, 1.5, true), QSize(240, 135));
        QCOMPARE(CachedImageRules::boundedCacheDimension(10, std::nan("")), std::nullopt);
        // A fraction of a pixel still gives 1, since 0 would mean no bound.
        QCOMPARE(CachedImageRules::boundedCacheDimension(0.2, 1), std::optional<int>(1));
    }

    void decodedImagesFitTheirBoundKeepingTheirShape_data() {
        QTest::addColumn<QSize>("original");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("both sides") << QSize(320, 180) << QSize(96, 96) << QSize(96, 54);
        QTest::newRow("width only") << QSize(320, 180) << QSize(96, 0) << QSize(96, 54);
        // 320 * 40 / 180 is 71.1, which becomes 71.
        QTest::newRow("height only") << QSize(320, 180) << QSize(0, 40) << QSize(71, 40);
        QTest::newRow("never up") << QSize(50, 20) << QSize(96, 54) << QSize(50, 20);
        QTest::newRow("unbounded") << QSize(320, 180) << QSize(0, 0) << QSize(320, 180);
        // Scaling by a tenth would leave a height of 0.1; it is held at 1 so the image does not
        // vanish.
        QTest::newRow("thin strip keeps a pixel") << QSize(3000, 1) << QSize(300, 0) << QSize(300, 1);
    }
    void decodedImagesFitTheirBoundKeepingTheirShape() {
        QFETCH(QSize, original);
        QFETCH(QSize, bound);
        QFETCH(QSize, decoded);
        QCOMPARE(CachedImageRules::boundedImageSize(original, bound), decoded);
    }

    void gateBlocksOnlyForAKnownVersionAndAMandatoryOffer() {
        // Starts from the one case that blocks, then changes one condition at a time, putting each
        // back before the next, so every refusal has a single cause.
        UpdateCheckResponse offer;
        offer.updateAvailable = true;
        offer.isMandatory = true;
        QVERIFY(MandatoryUpdateGate::blocks(true, offer));
        QVERIFY(!MandatoryUpdateGate::blocks(false, offer));
        QVERIFY(!MandatoryUpdateGate::blocks(true, std::nullopt));
        offer.updateAvailable = false;
        QVERIFY(!MandatoryUpdateGate::blocks(true, offer));
        offer.updateAvailable = true;
        offer.isMandatory = false;
        QVERIFY(!MandatoryUpdateGate::blocks(true, offer));
    }
};

KORVEL_TEST_CLASS(UiModelsTest);
#include "tst_ui_models.moc"
