#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The in-memory tool log of each job: command lines, standard error, exit
// codes and notices, the newest 600 lines.
class ConversionJobLog final {
public:
    static constexpr qsizetype kMaxLines = 600;

    void append(const QString& jobId, const QString& line);
    // The lines joined by newlines; none without lines.
    std::optional<QString> text(const QString& jobId) const;
    QStringList lines(const QString& jobId) const { return m_lines.value(jobId); }
    void clear(const QString& jobId) { m_lines.remove(jobId); }

private:
    QHash<QString, QStringList> m_lines;
};

} // namespace korvel
