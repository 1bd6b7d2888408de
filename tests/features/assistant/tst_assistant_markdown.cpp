/*
 * Checks how an assistant answer is cut into runs and how those runs become HTML.
 * parseAssistantMarkdown() turns the text into plain, bold, italic and code runs, and
 * assistantMarkdownHtml() writes them out with the two colours it is given. The first tests
 * compare a short text form of the runs, the next ones look for fragments of the HTML, and the
 * last one feeds in long awkward input and counts that no character is lost.
 */
#include "features/assistant/domain/assistant_markdown.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

using Kind = MarkdownRun::Kind;

// Writes each run as a letter and its text in brackets, so "a **b**" reads "P[a ]B[b]".
// Neighbouring plain runs are not joined, which means the tests also fix where the parser splits
// plain text.
QString describe(const QList<MarkdownRun>& runs)
{
    QString text;
    for (const MarkdownRun& run : runs) {
        const char* tag = run.kind == Kind::bold ? "B" : run.kind == Kind::italic ? "I" : run.kind == Kind::code ? "C" : "P";
        text += QStringLiteral("%1[%2]").arg(QLatin1String(tag), run.text);
    }
    return text;
}

} // namespace

class AssistantMarkdownTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("runs");
        QTest::newRow("bold, code, italic") << "a **b** `c` *d* e" << "P[a ]B[b]P[ ]C[c]P[ ]I[d]P[ e]";
        // A star without a partner comes out as a plain run of its own, between the text before
        // and after it.
        QTest::newRow("lone asterisk is a gap") << "2 * 3" << "P[2 ]P[*]P[ 3]";
        QTest::newRow("italic takes spaces") << "x * y * z" << "P[x ]I[ y ]P[ z]";
        // The newline keeps the two markers from pairing, and each "**" then stays whole as plain
        // text.
        QTest::newRow("bold does not cross lines") << "**x\ny**" << "P[**]P[x\ny]P[**]";
        // A star right before a full stop opens nothing, which leaves the last star without a
        // partner too.
        QTest::newRow("star before a full stop") << "*.txt files*" << "P[*]P[.txt files]P[*]";
        // The text is \*a\* once C++ has read the literal. The backslashes stay visible and
        // neither star starts italics.
        QTest::newRow("escaped stars stay") << "\\*a\\*" << "P[\\]P[*]P[a\\]P[*]";
        QTest::newRow("two bold runs") << "**a** and **b**" << "B[a]P[ and ]B[b]";
        QTest::newRow("heading and dash as typed") << "# T\n- item" << "P[# T\n- item]";
        // Code is taken first: the stars between backticks are content and do not make a bold run.
        QTest::newRow("markers inside code stay") << "`**x**`" << "C[**x**]";
        QTest::newRow("unclosed backtick") << "a `b" << "P[a ]P[`]P[b]";
        QTest::newRow("empty") << "" << "";
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(QString, runs);
        QCOMPARE(describe(parseAssistantMarkdown(text)), runs);
    }

    // Markup in the answer must come out escaped, while the bold run next to it still gets its own
    // span. The checks for a missing "<img" and "<a " catch a tag that slips through beside its
    // escaped copy.
    void answerMarkupIsShownAsText()
    {
        const QString html = assistantMarkdownHtml(
            parseAssistantMarkdown(QStringLiteral("<img src=http://127.0.0.1:9/px> **b** <a href=x>y</a>")),
            {QStringLiteral("#ffffff"), QStringLiteral("#222222")});
        QVERIFY(html.contains(QStringLiteral("&lt;img src=http://127.0.0.1:9/px&gt;")));
        QVERIFY(html.contains(QStringLiteral("&lt;a href=x&gt;y&lt;/a&gt;")));
        QVERIFY(!html.contains(QStringLiteral("<img")));
        QVERIFY(!html.contains(QStringLiteral("<a ")));
        QVERIFY(html.contains(QStringLiteral("<span style=\"font-weight:700; color:#ffffff\">b</span>")));
    }

    void codeIsPaddedMonospace()
    {
        const QString html = assistantMarkdownHtml(parseAssistantMarkdown(QStringLiteral("`x`")),
                                                   {QStringLiteral("#fff"), QStringLiteral("#333")});
        QVERIFY(html.contains(QStringLiteral("font-family:monospace")));
        QVERIFY(html.contains(QStringLiteral("\u00A0x\u00A0")));
    }

    // Answer text that passed through a further arg() call would have its %1 and %2 replaced; they
    // must reach the page untouched.
    void placeholdersInTheAnswerStayAsTyped()
    {
        const QString html = assistantMarkdownHtml(parseAssistantMarkdown(QStringLiteral("**%1 %2**")),
                                                   {QStringLiteral("#fff"), QStringLiteral("#333")});
        QVERIFY(html.contains(QStringLiteral(">%1 %2</span>")));
    }

    // Long inputs full of markers that find no partner or sit close together, where a parser could
    // drop characters or search the rest of the text again from each marker.
    void adversarialInputsEndWithEveryCharacterShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("escaped stars") << QStringLiteral("\\*").repeated(10000);
        QTest::newRow("stars before stops") << QStringLiteral("*.").repeated(10000);
        QTest::newRow("an unclosed star a line") << QStringLiteral("* open line\n").repeated(1700);
        QTest::newRow("backticks") << QStringLiteral("`").repeated(10000);
    }
    void adversarialInputsEndWithEveryCharacterShown()
    {
        QFETCH(QString, text);
        qsizetype shown = 0;
        int markers = 0;
        for (const MarkdownRun& run : parseAssistantMarkdown(text)) {
            shown += run.text.size();
            // Adds back the marker characters a run has swallowed: two backticks for code, four
            // stars for bold, two for italic. For "**a**" that is 1 shown plus 4 markers, the 5
            // characters of the input.
            markers += run.kind == Kind::code ? 2 : run.kind == Kind::bold ? 4 : run.kind == Kind::italic ? 2 : 0;
        }
        QCOMPARE(shown + markers, text.size());
    }
};

KORVEL_TEST_CLASS(AssistantMarkdownTest);
#include "tst_assistant_markdown.moc"
