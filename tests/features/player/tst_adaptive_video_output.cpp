/*
 * Checks how the size of a video's output texture is worked out and when that size is sent on. One
 * data-driven test feeds the size calculation directly; the others drive the output object through
 * a fixture whose clock moves only when told, so a delayed request can be examined just before and
 * just after it falls due. Those tests lay out a size, let the delay pass, and read what the
 * recording target was told.
 */
#include "features/player/presentation/adaptive_video_output.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// A controller that records the sizes it is told, and refuses when asked to.
class RecordingTarget final : public VideoOutputTarget {
public:
    QList<QSize> sizes;
    int automatic = 0;
    bool refuse = false;
    void setOutputSize(QSize size) override
    {
        // The throw comes before the append, so a refused size leaves no trace in the list.
        if (refuse)
            throw std::runtime_error("refused");
        sizes.append(size);
    }
    void useAutomaticSize() override { ++automatic; }
};

struct OutputFixture {
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    RecordingTarget target;
    // Declared after the timers it is built from and the target it points to, so it is destroyed
    // before both.
    AdaptiveVideoOutput output{timers};

    explicit OutputFixture(QSize source = QSize(1920, 1080))
    {
        output.setTarget(&target);
        output.setSourceSize(source);
    }
    void settle() { timers->advance(AdaptiveVideoOutput::resizeDelay); }
};

} // namespace

class AdaptiveVideoOutputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theTextureFollowsTheShownSize_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double infinity = std::numeric_limits<double>::infinity();
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSizeF>("layout");
        QTest::addColumn<QSizeF>("source");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QSize>("expected");
        // 400 by 225 at a pixel ratio of 1.5 is 600 by 337.5, and the height goes up to the next
        // even number, 338.
        QTest::newRow("small view of a large video") << int(VideoFit::contain) << QSizeF(400, 225) << QSizeF(1920, 1080)
                                                     << 1.5 << QSize(600, 338);
        QTest::newRow("never above the video") << int(VideoFit::contain) << QSizeF(1280, 720) << QSizeF(1280, 720) << 2.0
                                               << QSize(1280, 720);
        // The two ratios are 400/1920 and 400/1080. Cover takes the second, so the width is 1920 *
        // 400 / 1080 = 711.1, which rounds up to 712.
        QTest::newRow("cover takes the larger ratio") << int(VideoFit::cover) << QSizeF(400, 400) << QSizeF(1920, 1080)
                                                      << 1.0 << QSize(712, 400);
        QTest::newRow("fit width") << int(VideoFit::fitWidth) << QSizeF(400, 100) << QSizeF(1920, 1080) << 1.0
                                   << QSize(400, 226);
        QTest::newRow("none keeps the video") << int(VideoFit::none) << QSizeF(10, 10) << QSizeF(640, 360) << 1.0
                                              << QSize(640, 360);
        QTest::newRow("no source: rounded up to even") << int(VideoFit::contain) << QSizeF(300.2, 100) << QSizeF() << 1.0
                                                       << QSize(302, 100);
        // Both sides shrink together: bringing 10000 down to 8192 is a factor of 0.8192, which
        // turns 100 into 81.92 and then 82.
        QTest::newRow("capped at 8192") << int(VideoFit::contain) << QSizeF(10000, 100) << QSizeF() << 1.0
                                        << QSize(8192, 82);
        QTest::newRow("a 16K video is capped") << int(VideoFit::none) << QSizeF(100, 100) << QSizeF(15360, 8640) << 1.0
                                               << QSize(8192, 4608);
        QTest::newRow("at least 2") << int(VideoFit::contain) << QSizeF(0.5, 0.5) << QSizeF() << 1.0 << QSize(2, 2);
        // From here on the input gives no usable size, and the answer is an invalid QSize rather
        // than the minimum of 2 by 2.
        QTest::newRow("zero width") << int(VideoFit::contain) << QSizeF(0, 100) << QSizeF() << 1.0 << QSize();
        QTest::newRow("not a number") << int(VideoFit::contain) << QSizeF(nan, 100) << QSizeF() << 1.0 << QSize();
        QTest::newRow("unbounded") << int(VideoFit::contain) << QSizeF(infinity, 100) << QSizeF() << 1.0 << QSize();
        QTest::newRow("no ratio") << int(VideoFit::contain) << QSizeF(100, 100) << QSizeF() << 0.0 << QSize();
    }
    void theTextureFollowsTheShownSize()
    {
        QFETCH(int, fit);
        QFETCH(QSizeF, layout);
        QFETCH(QSizeF, source);
        QFETCH(double, ratio);
        QFETCH(QSize, expected);
        QCOMPARE(calculateAdaptiveVideoOutputSize(VideoFit(fit), layout, source, ratio), expected);
    }

    void requestsCollapseAndSmallChangesAreDropped()
    {
        OutputFixture f;
        f.output.layout(QSizeF(0, 100), 1.0);
        f.settle();
        QVERIFY(f.target.sizes.isEmpty());
        f.output.layout(QSizeF(320, 180), 1.0);
        f.output.layout(QSizeF(640, 360), 1.0);
        // Both layouts fall within one delay, so one millisecond before its end nothing has been
        // sent, and at its end only the later size goes out.
        f.timers->advance(AdaptiveVideoOutput::resizeDelay - std::chrono::milliseconds(1));
        QVERIFY(f.target.sizes.isEmpty());
        f.timers->advance(std::chrono::milliseconds(1));
        QCOMPARE(f.target.sizes, QList<QSize>{QSize(640, 360)});
        // Contain makes this 650 by 366, just 10 by 6 pixels from the applied size, which is too
        // close to be worth a new request.
        f.output.layout(QSizeF(650, 366), 1.0);
        f.settle();
        QCOMPARE(f.target.sizes.size(), 1);
        // An unbounded layout forgets the request: the same size asks again later.
        f.output.layout(std::nullopt, 1.0);
        f.output.layout(QSizeF(1280, 720), 1.0);
        f.settle();
        QCOMPARE(f.target.sizes.last(), QSize(1280, 720));
    }

    void aRefusedSizeIsAskedAgainAtTheNextLayout()
    {
        OutputFixture f;
        f.target.refuse = true;
        f.output.layout(QSizeF(640, 360), 1.0);
        f.settle();
        // The refused request must be forgotten. If it were kept, the same layout below would look
        // unchanged and the size would not be asked for again.
        QVERIFY(!f.output.requestedSize());
        f.target.refuse = false;
        f.output.layout(QSizeF(640, 360), 1.0);
        f.settle();
        QCOMPARE(f.output.appliedSize(), std::optional(QSize(640, 360)));
    }

    void turningAdaptiveSizingOffUsesTheAutomaticSizeOnce()
    {
        OutputFixture f;
        f.output.layout(QSizeF(640, 360), 1.0);
        f.settle();
        f.output.setAdaptive(false);
        f.output.setFit(VideoFit::cover);
        f.output.layout(QSizeF(800, 450), 1.0);
        // The fit and the layout changed after adaptive sizing went off, yet the target heard of
        // the automatic size just once.
        QCOMPARE(f.target.automatic, 1);
        QVERIFY(!f.output.appliedSize());
        // No new layout is given here: the 800 by 450 received while sizing was off is remembered
        // and requested now.
        f.output.setAdaptive(true);
        f.settle();
        QCOMPARE(f.target.sizes.last(), QSize(800, 450));
    }

    // A timer armed for a controller that has since been replaced does nothing.
    void aNewControllerStartsAfresh()
    {
        OutputFixture f;
        f.output.layout(QSizeF(640, 360), 1.0);
        RecordingTarget next;
        f.output.setTarget(&next);
        f.settle();
        QVERIFY(f.target.sizes.isEmpty());
        QCOMPARE(next.sizes, QList<QSize>{QSize(640, 360)});
    }
};

KORVEL_TEST_CLASS(AdaptiveVideoOutputTest);
#include "tst_adaptive_video_output.moc"
