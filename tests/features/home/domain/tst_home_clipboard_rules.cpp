/*
 * Pins when a link on the clipboard is put into the home screen's input field.
 * resolveHomeClipboardMediaUrl takes the clipboard text, the field's text and focus, and the link
 * applied last, and returns either the link to fill in or nothing. The table changes these inputs
 * one or two at a time, with nullopt as the expected value wherever the field must be left alone.
 */
#include "features/home/domain/home_clipboard_rules.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

using OptionalText = std::optional<QString>;
// The alias is registered so that columns can hold an optional: nullopt for "no text" differs from
// an empty string.
Q_DECLARE_METATYPE(OptionalText)

class HomeClipboardRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickUp_data()
    {
        QTest::addColumn<OptionalText>("clipboard");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<OptionalText>("lastApplied");
        QTest::addColumn<OptionalText>("expected");
        const QString video = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
        // The spaces around the link are gone in the expected value, so the result can go into the
        // field as it is.
        QTest::newRow("empty field takes a media URL") << OptionalText(QStringLiteral("  ") + video + QStringLiteral(" "))
                                                       << QString() << false << OptionalText() << OptionalText(video);
        QTest::newRow("no clipboard") << OptionalText() << QString() << false << OptionalText() << OptionalText();
        QTest::newRow("blank clipboard") << OptionalText(QStringLiteral("   ")) << QString() << false << OptionalText()
                                         << OptionalText();
        QTest::newRow("already in the field") << OptionalText(video) << video << true << OptionalText() << OptionalText();
        // The field is empty and unfocused, so only lastApplied blocks the link. Without this rule
        // a link the user has just cleared would come straight back.
        QTest::newRow("taken once already") << OptionalText(video) << QString() << false << OptionalText(video)
                                            << OptionalText();
        // Focus combined with foreign text is what blocks here; the same text without focus, two
        // rows further down, is replaced.
        QTest::newRow("user typing something else")
            << OptionalText(video) << QStringLiteral("cats") << true << OptionalText() << OptionalText();
        QTest::newRow("focused but empty field") << OptionalText(video) << QString() << true << OptionalText()
                                                 << OptionalText(video);
        QTest::newRow("unfocused field with other text")
            << OptionalText(video) << QStringLiteral("cats") << false << OptionalText() << OptionalText(video);
        // The field has focus and text, but the text equals lastApplied, so it was not typed by
        // the user and may be replaced by the newer link.
        QTest::newRow("focused field still holding the last pick-up")
            << OptionalText(video) << QStringLiteral("https://vimeo.com/1") << true
            << OptionalText(QStringLiteral("https://vimeo.com/1")) << OptionalText(video);
        QTest::newRow("plain words are never picked up")
            << OptionalText(QStringLiteral("hello there")) << QString() << false << OptionalText() << OptionalText();
    }
    void pickUp()
    {
        QFETCH(OptionalText, clipboard);
        QFETCH(QString, field);
        QFETCH(bool, focused);
        QFETCH(OptionalText, lastApplied);
        QFETCH(OptionalText, expected);
        QCOMPARE(resolveHomeClipboardMediaUrl(clipboard, field, focused, lastApplied), expected);
    }
};

KORVEL_TEST_CLASS(HomeClipboardRulesTest);
#include "tst_home_clipboard_rules.moc"
