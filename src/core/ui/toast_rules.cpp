/*
 * Derives how long a toast stays and how many lines it may take from its text and one flag,
 * keeping no state between calls.
 */
#include "core/ui/toast_rules.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace korvel::ToastRules {

namespace {

int graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

std::chrono::milliseconds readingTime(const QString& message, bool error) {
    // For 80 characters this gives 1000 + 55 * 80 = 5400 ms, raised to 6 s, or to 10 s for an
    // error.
    const qint64 raw = 1000 + 55 * qint64(graphemeCount(message));
    return std::chrono::milliseconds(error ? std::clamp<qint64>(raw, 10'000, 24'000)
                                           : std::clamp<qint64>(raw, 6'000, 14'000));
}

int maxLinesFor(const QString& message, bool hasAction) {
    const int lines = int(message.count(QLatin1Char('\n'))) + 1;
    if (lines == 1)
        return 5;
    return std::clamp(lines * (hasAction ? 3 : 2), 5, 12);
}

} // namespace korvel::ToastRules
