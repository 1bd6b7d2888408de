/*
 * Keeps a bounded list of lines for each job id in memory and joins it on request.
 */
#include "features/conversion/data/conversion_job_log.h"

namespace korvel {

void ConversionJobLog::append(const QString& jobId, const QString& line) {
    QStringList& lines = m_lines[jobId];
    if (lines.size() >= kMaxLines)
        lines.removeFirst();
    lines.append(line);
}

std::optional<QString> ConversionJobLog::text(const QString& jobId) const {
    const auto found = m_lines.constFind(jobId);
    if (found == m_lines.constEnd() || found->isEmpty())
        return std::nullopt;
    return found->join(QLatin1Char('\n'));
}

} // namespace korvel
