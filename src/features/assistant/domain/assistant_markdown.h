#pragma once

#include <QList>
#include <QString>

namespace korvel {

// One styled stretch of an assistant answer.
struct MarkdownRun {
    enum class Kind { plain, bold, italic, code };
    Kind kind = Kind::plain;
    QString text;
    bool operator==(const MarkdownRun&) const = default;
};

// The answer's bold, italic and inline-code runs within one line, markers
// removed; everything else is plain text as typed.
QList<MarkdownRun> parseAssistantMarkdown(const QString& text);

struct MarkdownColors {
    QString bold;
    QString codeBackground;
};

// Rich text for a read-only text view. The answer comes from outside: every
// run is escaped before it is styled, so no tag, image or link of it is read.
QString assistantMarkdownHtml(const QList<MarkdownRun>& runs, const MarkdownColors& colors);

} // namespace korvel
