#pragma once

#include <QString>
#include <QStringList>

namespace korvel::test {

// What a sanitized app or a sanitized program it started printed about a
// fault of its own (an AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer report), from its first line on, in the first of
// `files` that holds one; empty when none does. The app under a plain build
// prints none, so the roads check it always.
QString sanitizerReportIn(const QStringList& files);

} // namespace korvel::test
