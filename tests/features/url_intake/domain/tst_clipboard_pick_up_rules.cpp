/*
 * Checks when clipboard text is offered to the address field. Each row gives the clipboard, the
 * field's text, its focus and the last text applied; the rule under test returns the trimmed
 * address to put in, or an empty optional to leave the field alone. The rule is called with these
 * four values and nothing else, so a row describes its case completely.
 */
#include "features/url_intake/domain/clipboard_pick_up_rules.h"
#include "optional_text_metatype.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

using ClipboardText = std::optional<QString>;

class ClipboardPickUpRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickUp_data()
    {
        QTest::addColumn<ClipboardText>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<ClipboardText>("lastApplied");
        QTest::addColumn<ClipboardText>("expected");
        const QString video = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        QTest::newRow("empty field takes a media URL") << ClipboardText(QStringLiteral("  ") + video + QStringLiteral(" "))
                                                       << QString() << false << ClipboardText() << ClipboardText(video);
        QTest::newRow("no clipboard") << ClipboardText() << QString() << false << ClipboardText() << ClipboardText();
        QTest::newRow("blank clipboard") << ClipboardText(QStringLiteral("   ")) << QString() << false << ClipboardText()
                                         << ClipboardText();
        QTest::newRow("already in the field") << ClipboardText(video) << video << true << ClipboardText() << ClipboardText();
        // The field is empty again, but the same address was applied before, so it is not put back
        // after the user cleared it.
        QTest::newRow("taken once already") << ClipboardText(video) << QString() << false << ClipboardText(video)
                                            << ClipboardText();
        QTest::newRow("user typing something else")
            << ClipboardText(video) << QStringLiteral("cats") << true << ClipboardText() << ClipboardText();
        QTest::newRow("focused but empty field") << ClipboardText(video) << QString() << true << ClipboardText()
                                                 << ClipboardText(video);
        // Differs from the row "user typing something else" in the focus alone: without focus,
        // other text may be replaced.
        QTest::newRow("unfocused field with other text")
            << ClipboardText(video) << QStringLiteral("cats") << false << ClipboardText() << ClipboardText(video);
        // Focus protects what the user typed. Text equal to the last pick-up is not the user's
        // own, so a newer address may replace it.
        QTest::newRow("focused field still holding the last pick-up")
            << ClipboardText(video) << QStringLiteral("https://vimeo.com/1") << true
            << ClipboardText(QStringLiteral("https://vimeo.com/1")) << ClipboardText(video);
        QTest::newRow("plain words are never picked up")
            << ClipboardText(QStringLiteral("hello there")) << QString() << false << ClipboardText() << ClipboardText();
    }
    void pickUp()
    {
        QFETCH(ClipboardText, clipboard);
        QFETCH(QString, field);
        QFETCH(bool, focused);
        QFETCH(ClipboardText, lastApplied);
        QFETCH(ClipboardText, expected);
        QCOMPARE(resolveClipboardPickUp(clipboard, field, focused, lastApplied), expected);
    }
};

KORVEL_TEST_CLASS(ClipboardPickUpRulesTest);
#include "tst_clipboard_pick_up_rules.moc"
