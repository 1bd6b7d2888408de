#include "core/ui/text_wrap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

namespace korvel {

namespace {

bool asciiSpace(QChar c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; }

// Between ASCII spaces and line ends, which nearly every text has often enough.
bool hasLongRunBetweenSpaces(QStringView text, qsizetype longest)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = asciiSpace(c) ? 0 : run + 1;
        if (run > longest)
            return true;
    }
    return false;
}

} // namespace

bool TextWrap::wrapsAnywhere(const QString& text)
{
    if (text.size() <= longestWord || !hasLongRunBetweenSpaces(text, longestWord))
        return false;
    // The breaks the layout itself would find: a no-break space joins, an ideograph may break.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype previous = 0;
    for (qsizetype next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
        qsizetype end = next;
        while (end > previous && text[end - 1].isSpace())
            --end;
        if (end - previous > longestWord)
            return true;
        previous = next;
    }
    return false;
}

bool TextWrap::pasteWrapsAnywhere()
{
    return wrapsAnywhere(QGuiApplication::clipboard()->text());
}

} // namespace korvel
