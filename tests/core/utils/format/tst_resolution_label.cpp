/*
 * Checks how a resolution tier such as 1080 is found, either from a quality label or from a
 * frame's width and height, and how a label is corrected when the delivered stream is smaller than
 * it says. Zero stands for an unknown size, and an empty optional for no tier or no new label.
 */
#include "core/utils/format/resolution_label.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class ResolutionLabelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sourceTier()
    {
        QCOMPARE(sourceResolutionTierHeight(u"720p60"_s), 720);
        QCOMPARE(sourceResolutionTierHeight(u"1080 p"_s), 1080);
        QCOMPARE(sourceResolutionTierHeight(u"4K"_s), std::nullopt);
        // Digits and a "p" are not enough, the number must be a known tier. Nor is 1440p found
        // inside 21440p below.
        QCOMPARE(sourceResolutionTierHeight(u"1000p"_s), std::nullopt);
        QCOMPARE(sourceResolutionTierHeight(u"21440p"_s), std::nullopt);
        QCOMPARE(sourceResolutionTierHeight(std::nullopt), std::nullopt);
        QCOMPARE(resolutionTierLabelForHeight(4320), u"8K"_s);
        QCOMPARE(resolutionTierLabelForHeight(1440), u"1440p"_s);
        QCOMPARE(resolutionTierLabelForHeight(0), QString());
    }

    void tierHeight_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("tier");
        // The shorter side counts, so a portrait video gets the tier of the same frame on its
        // side.
        QTest::newRow("portrait 1080") << 1080 << 1920 << 1080;
        // A frame wider than 16:9 is judged by its width: 3840 * 9 / 16 is 2160, although only
        // 1600 lines are present.
        QTest::newRow("wide 4K") << 3840 << 1600 << 2160;
        QTest::newRow("missing width") << 0 << 720 << 720;
        // A small size is not moved to a neighbouring tier.
        QTest::newRow("256 stays") << 456 << 256 << 256;
        QTest::newRow("nothing") << 0 << 0 << 0;
    }
    void tierHeight()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, tier);
        QCOMPARE(resolutionTierHeight(width, height, false, std::nullopt), tier);
    }

    void trustedLabelWins()
    {
        // The flag decides whether the label beats the measured size: 1080 with it, 360 from the
        // frame without it.
        QCOMPARE(resolutionTierHeight(640, 360, true, u"1080p"_s), 1080);
        QCOMPARE(resolutionTierHeight(640, 360, false, u"1080p"_s), 360);
    }

    void delivered()
    {
        QCOMPARE(deliveredResolutionTierHeight(1920, 800), 1080);
        QCOMPARE(deliveredResolutionTierHeight(1280, 720), 720);
        // Both sides are needed here, unlike in resolutionTierHeight(), which gives 720 for the
        // same numbers.
        QCOMPARE(deliveredResolutionTierHeight(0, 720), 0);
        // Only the tier is replaced, and the frame rate and "HDR" after it are kept.
        QCOMPARE(qualityLabelForDeliveredStream(u"1080p60 HDR"_s, 1280, 720), u"720p60 HDR"_s);
        QCOMPARE(qualityLabelForDeliveredStream(u"4K"_s, 2560, 1440), u"1440p"_s);
        // A new label is given only when the stream is below its label; a larger or equal one
        // gives none.
        QCOMPARE(qualityLabelForDeliveredStream(u"720p"_s, 1920, 1080), std::nullopt);
        QCOMPARE(qualityLabelForDeliveredStream(u"720p"_s, 1280, 720), std::nullopt);
        QCOMPARE(qualityLabelForDeliveredStream(u"Audio 128k"_s, 0, 0), std::nullopt);
        QCOMPARE(qualityLabelForDeliveredStream(u"1080p"_s, 0, 1080), std::nullopt);
        // The tier must not follow a letter, so there is no label to correct even though 360 is
        // lower.
        QCOMPARE(qualityLabelForDeliveredStream(u"x1080p"_s, 640, 360), std::nullopt);
    }
};

KORVEL_TEST_CLASS(ResolutionLabelTest);
#include "tst_resolution_label.moc"
