/*
 * Turns the assistant's text into a flat list of styled runs, then into HTML for a rich-text view.
 * Parsing keeps unmatched markers as plain text, and escaping waits until the HTML is built, so
 * the runs hold unescaped text. Styles do not nest: markers inside a run stay as characters.
 */
#include "features/assistant/domain/assistant_markdown.h"

#include <QRegularExpression>

namespace korvel {

namespace {

// The group numbers 1 to 4 are bold, italic, code and plain, and parseAssistantMarkdown relies on
// them. Bold is tried before italic because both open with an asterisk. The dot does not match a
// line break, so a styled run stays on one line.
const QRegularExpression& runPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(\*\*(.+?)\*\*|(?<!\\)\*(?![.*])(.+?)(?<!\\)\*|`(.+?)`|([^*`]+))re"));
    return pattern;
}

void appendPlain(QList<MarkdownRun>& runs, const QString& text)
{
    if (!text.isEmpty())
        runs.append({MarkdownRun::Kind::plain, text});
}

QString escaped(const QString& text)
{
    QString safe = text.toHtmlEscaped();
    // A NUL would end the text for some readers of it.
    safe.replace(QChar(0), QChar(0xFFFD));
    return safe;
}

} // namespace

QList<MarkdownRun> parseAssistantMarkdown(const QString& text)
{
    QList<MarkdownRun> runs;
    qsizetype previousEnd = 0;
    QRegularExpressionMatchIterator matches = runPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // The matcher skips a marker that has no partner, and this gap puts it back: "2 * 3" gives
        // the plain runs "2 ", "*" and " 3".
        appendPlain(runs, text.mid(previousEnd, match.capturedStart() - previousEnd));
        // A group that took no part in the match starts at -1.
        if (match.capturedStart(1) >= 0)
            runs.append({MarkdownRun::Kind::bold, match.captured(1)});
        else if (match.capturedStart(2) >= 0)
            runs.append({MarkdownRun::Kind::italic, match.captured(2)});
        else if (match.capturedStart(3) >= 0)
            runs.append({MarkdownRun::Kind::code, match.captured(3)});
        else
            runs.append({MarkdownRun::Kind::plain, match.captured(4)});
        previousEnd = match.capturedEnd();
    }
    appendPlain(runs, text.mid(previousEnd));
    return runs;
}

QString assistantMarkdownHtml(const QList<MarkdownRun>& runs, const MarkdownColors& colors)
{
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    for (const MarkdownRun& run : runs) {
        const QString text = escaped(run.text);
        switch (run.kind) {
        case MarkdownRun::Kind::plain:
            html += text;
            break;
        case MarkdownRun::Kind::bold:
            // Both values go in with one arg call, so a "%1" inside the message is not taken for a
            // placeholder.
            html += QStringLiteral("<span style=\"font-weight:700; color:%1\">%2</span>").arg(escaped(colors.bold), text);
            break;
        case MarkdownRun::Kind::italic:
            html += QStringLiteral("<i>%1</i>").arg(text);
            break;
        case MarkdownRun::Kind::code:
            // Rich text has no inline padding: no-break spaces stand in for it.
            html += QStringLiteral("<span style=\"font-family:monospace; font-size:14px; background-color:%1\">"
                                   "\u00A0%2\u00A0</span>")
                        .arg(escaped(colors.codeBackground), text);
            break;
        }
    }
    return html + QStringLiteral("</div>");
}

} // namespace korvel
