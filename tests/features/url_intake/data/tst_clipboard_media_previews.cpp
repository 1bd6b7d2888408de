/*
 * Checks the object that gives URL intake its previews from two sources: fetches go through a
 * coordinator with a cache, and the current preview is read from a radar that may disappear. The
 * fetch function counts its calls, which is how sharing the cache is shown, and dropping the
 * radar's last owner shows that it is not kept alive.
 */
#include "features/url_intake/data/clipboard_media_previews.h"
#include "features/download_submission/data/clipboard_preview_coordinator.h"
#include "features/url_intake/domain/clipboard_radar_preview.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A radar whose preview the test sets by hand; it has none until then.
struct ShownPreview final : ClipboardRadarPreview {
    std::optional<VideoPreview> shown;
    std::optional<VideoPreview> shownPreview() const override { return shown; }
};

} // namespace

class ClipboardMediaPreviewsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The road's fetches share the clipboard's cache; the radar's preview is
    // taken while the radar is there and none once it is gone.
    void fetchesShareTheCacheAndTheRadarIsAskedWhileItLives() {
        int fetches = 0;
        const auto coordinator = std::make_shared<ClipboardPreviewCoordinator>(
            [&fetches](QString url) -> QCoro::Task<VideoPreview> {
                // Counted when a fetch starts, so an answer from the cache leaves the number
                // alone.
                ++fetches;
                VideoPreview preview;
                preview.title = url.section(u'/', -1);
                preview.thumbnailUrl = u"https://example.com/thumb.jpg"_s;
                // Title, thumbnail and this flag together make the preview rich enough to be
                // cached. With one missing, the second ask below would fetch again and the count
                // would be two.
                preview.hasFetchedMetadata = true;
                co_return preview;
            });
        auto radar = std::make_shared<ShownPreview>();
        ClipboardMediaPreviews previews(coordinator, radar);

        // The radar is alive here but has nothing to show, which gives the same empty answer as no
        // radar at all.
        QVERIFY(!previews.radar());
        VideoPreview shown;
        shown.title = u"On the radar"_s;
        radar->shown = shown;
        QCOMPARE(previews.radar()->title, shown.title);

        // The coordinator is asked first and the previews object second, for the same address: one
        // fetch in total means that the second was served from the first one's result.
        QCOMPARE(waitTask(coordinator->resolve(u"https://example.com/clip"_s)).title, u"clip"_s);
        const std::optional<VideoPreview> fetched = waitTask(previews.fetch(u"https://example.com/clip"_s));
        QCOMPARE(fetched->title, u"clip"_s);
        QCOMPARE(fetches, 1);

        // Gives up the one owning pointer in this test. If the previews object held the radar
        // strongly, the check below would still get the old preview.
        radar.reset();
        QVERIFY(!previews.radar());
    }

    void aMissingResolverIsNamedAtConstruction() {
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            ClipboardMediaPreviews(nullptr, std::weak_ptr<const ClipboardRadarPreview>()));
    }
};

KORVEL_TEST_CLASS(ClipboardMediaPreviewsTest);
#include "tst_clipboard_media_previews.moc"
