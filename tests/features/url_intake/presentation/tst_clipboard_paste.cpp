#include "clipboard_rig.h"
#include "features/command_bar/presentation/command_bar_header_model.h"
#include "features/url_intake/domain/url_intake_rules.h"
#include "features/url_intake/presentation/clipboard_radar_findings.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

struct PasteRig {
    std::shared_ptr<MemoryField> field = std::make_shared<MemoryField>();
    ClipboardRig clipboard{field};
    ClipboardPaste& paste = *clipboard.paste;
    QObject asker;
};

} // namespace

class ClipboardPasteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPasteFillsTheFieldPreviewsAndKeepsLinks_data() {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("kept");
        QTest::newRow("link with blanks")
            << u"  https://vimeo.com/1 \n"_s << u"https://vimeo.com/1"_s << true;
        QTest::newRow("link in a sentence")
            << u"watch https://youtu.be/abc now"_s << u"https://youtu.be/abc"_s << true;
        QTest::newRow("words") << u" cat videos "_s << u"cat videos"_s << false;
    }
    void aPasteFillsTheFieldPreviewsAndKeepsLinks() {
        QFETCH(QString, copied);
        QFETCH(QString, field);
        QFETCH(bool, kept);
        PasteRig rig;
        QSignalSpy pasted(&rig.paste, &UrlFieldPaste::pasted);
        rig.clipboard.clipboard->text = copied;
        waitTask(rig.paste.paste(Lifetime(&rig.asker)));
        QCOMPARE(rig.field->value, field);
        QCOMPARE(rig.paste.lastApplied(), std::optional(field));
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(rig.clipboard.previews->requested, QStringList{field});
        QCOMPARE(rig.clipboard.radar->state().url, std::optional(field));
        QCOMPARE(rig.clipboard.history->remembered, kept ? QStringList{field} : QStringList());
    }

    void anEmptyClipboardLeavesTheFieldAlone_data() {
        QTest::addColumn<std::optional<QString>>("copied");
        QTest::newRow("no text") << std::optional<QString>();
        QTest::newRow("blanks") << std::optional(u" \n\t"_s);
    }
    void anEmptyClipboardLeavesTheFieldAlone() {
        QFETCH(std::optional<QString>, copied);
        PasteRig rig;
        QSignalSpy pasted(&rig.paste, &UrlFieldPaste::pasted);
        rig.clipboard.clipboard->text = copied;
        waitTask(rig.paste.paste(Lifetime(&rig.asker)));
        QCOMPARE(rig.field->value, u"typed"_s);
        QCOMPARE(rig.paste.lastApplied(), std::nullopt);
        QCOMPARE(pasted.size(), 0);
        QVERIFY(rig.clipboard.previews->requested.isEmpty());
        QVERIFY(rig.clipboard.history->remembered.isEmpty());
        QCOMPARE(waitTask(rig.paste.readClipboard()), std::nullopt);
    }

    // The shell's paste-and-start fills the field alone: no highlight, no
    // preview, nothing kept; a later check knows the text as pasted.
    void puttingIntoTheFieldOnlyFillsIt() {
        PasteRig rig;
        QSignalSpy pasted(&rig.paste, &UrlFieldPaste::pasted);
        QCOMPARE(rig.paste.putIntoField(u" https://vimeo.com/2 "_s), u"https://vimeo.com/2"_s);
        QCOMPARE(rig.field->value, u"https://vimeo.com/2"_s);
        QCOMPARE(rig.paste.lastApplied(), std::optional(u"https://vimeo.com/2"_s));
        QCOMPARE(pasted.size(), 0);
        QVERIFY(rig.clipboard.previews->requested.isEmpty());
        QVERIFY(rig.clipboard.history->remembered.isEmpty());
    }

    // The header's paste button fills the field and plays the highlight; a
    // clipboard that answers once the header is gone changes nothing.
    void theHeadersPasteEndsWithTheHeader() {
        PasteRig rig;
        auto header = std::make_unique<CommandBarHeaderModel>(
            std::make_shared<UrlIntakeRules>(), rig.field,
            std::make_shared<ClipboardRadarFindings>(rig.clipboard.radar), std::make_shared<IdleIntake>(),
            rig.clipboard.paste,
            std::make_shared<UnheededFocus>(), std::make_shared<NoPendingHistory>(),
            std::make_shared<NoBrowserFallback>(), nullptr,
            std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>()), Brand::korvel);
        rig.clipboard.clipboard->text = u"https://vimeo.com/3"_s;
        header->paste();
        QTRY_COMPARE(rig.field->value, u"https://vimeo.com/3"_s);
        QVERIFY(header->autoPasteActive());
        QCOMPARE(header->clipboardText(), u"https://vimeo.com/3"_s);

        header->setAutoPasteActive(false);
        rig.clipboard.clipboard->held = true;
        rig.clipboard.clipboard->text = u"https://vimeo.com/4"_s;
        QSignalSpy pasted(&rig.paste, &UrlFieldPaste::pasted);
        header->paste();
        QCOMPARE(rig.clipboard.clipboard->reads, 2);
        header.reset();
        rig.clipboard.clipboard->release();
        QTRY_COMPARE(rig.clipboard.clipboard->answered, 2);
        QCOMPARE(rig.field->value, u"https://vimeo.com/3"_s);
        QCOMPARE(pasted.size(), 0);
        QCOMPARE(rig.clipboard.history->remembered, QStringList{u"https://vimeo.com/3"_s});
    }

    void everyCollaboratorIsRequired() {
        PasteRig rig;
        const ClipboardRig& c = rig.clipboard;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ClipboardPaste(nullptr, rig.field, c.radar, c.history));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ClipboardPaste(c.clipboard, nullptr, c.radar, c.history));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ClipboardPaste(c.clipboard, rig.field, nullptr, c.history));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ClipboardPaste(c.clipboard, rig.field, c.radar, nullptr));
    }
};

KORVEL_TEST_CLASS(ClipboardPasteTest);
#include "tst_clipboard_paste.moc"
