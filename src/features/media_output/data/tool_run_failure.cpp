/*
 * Words a failed tool run as one error: a fixed text for a full disk, else the label, the exit
 * code and the end of stderr.
 */
#include "features/media_output/data/tool_run_failure.h"

#include "core/utils/process/process_helper.h"
#include "core/errors/conversion_disk_full.h"

#include <QRegularExpression>

namespace korvel {

namespace {
constexpr int kTailLength = 240;
}

StateError ToolRunFailure::of(const QString& label, const ProcessResult& result) {
    // The fixed text stands alone, without label or exit code, because isDiskFull recognises the
    // error by comparing the whole message.
    if (ConversionDiskFull::matches(result.stderrText))
        return StateError(kDiskFullText);
    QString message = label + QStringLiteral(" (exit ") + QString::number(result.exitCode) + QLatin1Char(')');
    if (const auto tail = stderrTail(result.stderrText))
        message += QStringLiteral(": ") + *tail;
    return StateError(message);
}

std::optional<QString> ToolRunFailure::stderrTail(const QString& text) {
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    QStringList lines;
    for (const QString& line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    if (lines.isEmpty())
        return std::nullopt;
    QString joined =
        lines.size() == 1 ? lines.last() : lines[lines.size() - 2] + QStringLiteral(" | ") + lines.last();
    // The ellipsis counts towards the limit: 300 characters become the ellipsis and the last 239,
    // keeping the end of the text.
    if (joined.size() > kTailLength)
        joined = QStringLiteral("…") + joined.right(kTailLength - 1);
    return joined;
}

} // namespace korvel
