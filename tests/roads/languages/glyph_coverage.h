#pragma once

#include <QString>
#include <QStringList>

namespace korvel::test {

// Every text of a language as its translation file holds it, the plural
// forms included, and the language menu's names; empty when the file cannot
// be read.
QStringList textsOfLanguage(const QString& translationsFolder, const QString& code);

// The characters of `texts` that no installed font of the window's chain for
// `code` (the application font, then the language's fallbacks) draws, each
// with a text that holds it: what would show as an empty box.
QStringList missingGlyphs(const QString& code, const QStringList& texts);

} // namespace korvel::test
