#include "clipboard_rig.h"
#include "fake_intake_ports.h"
#include "features/url_intake/domain/clipboard_preview_target.h"
#include "features/url_intake/presentation/clipboard_pick_up.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The rich previews the pick-up handed on, by link.
class RecordingPreviewTarget final : public ClipboardPreviewTarget {
public:
    QStringList shown;

    void showClipboardPreview(const VideoPreview& preview) override { shown << preview.rawUrl; }
};

// The pick-up over an empty URL field, the rig's paste and radar, and
// settings whose automatic detection the test switches.
struct PickUpRig {
    std::shared_ptr<MemoryField> field = std::make_shared<MemoryField>();
    ClipboardRig clipboard{field};
    std::shared_ptr<FakeIntakePorts> services = std::make_shared<FakeIntakePorts>();
    std::shared_ptr<const DownloadSettings> settings = std::make_shared<fake_intake::Settings>(services);
    std::shared_ptr<RecordingPreviewTarget> previews = std::make_shared<RecordingPreviewTarget>();
    bool detection = true;
    ClipboardPickUp pickUp{clipboard.clipboard, field, clipboard.paste, clipboard.radar, settings, previews};

    PickUpRig() {
        field->value.clear();
        services->settings = [this] {
            SettingsState state;
            state.autoClipboardDetection = detection;
            return state;
        };
    }
    // The field holds what a pick-up put there; the paste signalled it once.
    bool pickedUp(const QString& url, const QSignalSpy& pasted) const {
        return field->value == url && clipboard.paste->lastApplied() == url && pasted.size() == 1;
    }
};

const QString kLink = u"https://vimeo.com/76979871"_s;

} // namespace

class ClipboardPickUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the clipboard holds goes into the field only when it is a new
    // media link and the person is not typing something else there.
    void aCheckTakesOnlyANewLink_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<std::optional<QString>>("lastApplied");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<bool>("applied");
        QTest::newRow("a new link") << QString() << false << std::optional<QString>() << kLink << true;
        QTest::newRow("a new link in blanks, over a field left unfocused")
            << u"cats"_s << false << std::optional<QString>() << u"  "_s + kLink + u"\n"_s << true;
        QTest::newRow("the person types in the focused field")
            << u"cats"_s << true << std::optional<QString>() << kLink << false;
        QTest::newRow("the focused field holds the last pick-up")
            << u"https://vimeo.com/1"_s << true << std::optional(u"https://vimeo.com/1"_s) << kLink << true;
        QTest::newRow("the same as the last pick-up")
            << QString() << false << std::optional(kLink) << kLink << false;
        QTest::newRow("already in the field") << kLink << false << std::optional<QString>() << kLink << false;
        QTest::newRow("not a link") << QString() << false << std::optional<QString>() << u"hello there"_s
                                    << false;
    }
    void aCheckTakesOnlyANewLink() {
        QFETCH(QString, field);
        QFETCH(bool, focused);
        QFETCH(std::optional<QString>, lastApplied);
        QFETCH(QString, copied);
        QFETCH(bool, applied);
        PickUpRig rig;
        // Focusing looks at the clipboard only with automatic detection on.
        rig.detection = false;
        if (lastApplied)
            rig.clipboard.paste->putIntoField(*lastApplied);
        rig.field->value = field;
        rig.pickUp.setFieldFocused(focused);
        rig.clipboard.clipboard->text = copied;
        QSignalSpy pasted(rig.clipboard.paste.get(), &UrlFieldPaste::pasted);

        waitTask(rig.pickUp.check(std::nullopt));
        QCOMPARE(rig.clipboard.clipboard->reads, 1);
        QCOMPARE(rig.pickedUp(kLink, pasted), applied);
        if (!applied) {
            QCOMPARE(rig.field->value, field);
            QCOMPARE(pasted.size(), 0);
        }
    }

    // Following starts at the home screen's first frame: from then on the
    // radar's copies are taken, and the clipboard is looked at then and on
    // focus while automatic detection is on.
    void itLooksWhenFollowingFocusedOrCopiedTo_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("detection");
        QTest::addColumn<bool>("applied");
        QTest::newRow("following, detection on") << u"follow"_s << true << true;
        QTest::newRow("following, detection off") << u"follow"_s << false << false;
        QTest::newRow("focus, detection on") << u"focus"_s << true << true;
        QTest::newRow("focus, detection off") << u"focus"_s << false << false;
        QTest::newRow("a copy the radar sees") << u"copy"_s << false << true;
        QTest::newRow("a copy before following") << u"copy unfollowed"_s << false << false;
    }
    void itLooksWhenFollowingFocusedOrCopiedTo() {
        QFETCH(QString, step);
        QFETCH(bool, detection);
        QFETCH(bool, applied);
        PickUpRig rig;
        rig.detection = detection;
        rig.clipboard.clipboard->text = kLink;
        QSignalSpy pasted(rig.clipboard.paste.get(), &UrlFieldPaste::pasted);
        if (step == u"follow"_s || step == u"copy"_s) {
            rig.pickUp.follow();
            // A second start of the screen follows no second time.
            rig.pickUp.follow();
        }
        if (step == u"focus"_s)
            rig.pickUp.setFieldFocused(true);
        // The radar's copy comes with its text: the clipboard is not read for it.
        if (step.startsWith(u"copy"_s))
            rig.clipboard.radar->previewUrl(kLink);
        if (applied)
            QTRY_VERIFY(rig.pickedUp(kLink, pasted));
        QTRY_COMPARE(rig.clipboard.clipboard->answered, rig.clipboard.clipboard->reads);
        QCOMPARE(pasted.size(), applied ? 1 : 0);
        QCOMPARE(rig.clipboard.clipboard->reads,
                 step == u"follow"_s || step == u"focus"_s ? int(detection) : 0);
    }

    // Only a preview with something to show goes to the field's extraction.
    void aRichPreviewReachesTheExtraction_data() {
        QTest::addColumn<bool>("rich");
        QTest::newRow("rich") << true;
        QTest::newRow("without metadata") << false;
    }
    void aRichPreviewReachesTheExtraction() {
        QFETCH(bool, rich);
        PickUpRig rig;
        rig.detection = false;
        rig.clipboard.previews->rich = rich;
        rig.pickUp.follow();
        rig.clipboard.radar->previewUrl(kLink);
        QTRY_VERIFY(!rig.clipboard.radar->state().isLoading);
        QCOMPARE(rig.previews->shown, rich ? QStringList{kLink} : QStringList());
    }

    void everyCollaboratorIsRequired() {
        PickUpRig rig;
        const ClipboardRig& c = rig.clipboard;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardPickUp(nullptr, rig.field, c.paste, c.radar,
                                                                        rig.settings, rig.previews));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardPickUp(c.clipboard, nullptr, c.paste,
                                                                        c.radar, rig.settings, rig.previews));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardPickUp(c.clipboard, rig.field, nullptr,
                                                                        c.radar, rig.settings, rig.previews));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardPickUp(c.clipboard, rig.field, c.paste,
                                                                        nullptr, rig.settings, rig.previews));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardPickUp(c.clipboard, rig.field, c.paste,
                                                                        c.radar, nullptr, rig.previews));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ClipboardPickUp(c.clipboard, rig.field, c.paste,
                                                                        c.radar, rig.settings, nullptr));
    }
};

KORVEL_TEST_CLASS(ClipboardPickUpTest);
#include "tst_clipboard_pick_up.moc"
