#include "sanitizer_report.h"

#include <QFile>

namespace korvel::test {

namespace {

QString reportIn(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    qsizetype first = -1;
    for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", ": runtime error: "}) {
        const qsizetype at = all.indexOf(marker);
        if (at >= 0 && (first < 0 || at < first))
            first = at;
    }
    if (first < 0)
        return {};
    const qsizetype line = all.lastIndexOf('\n', first) + 1;
    // The report's head and first frames say what and where; the rest would bury the road's own output.
    return path + QStringLiteral(":\n") + QString::fromUtf8(all.mid(line, 8000));
}

} // namespace

QString sanitizerReportIn(const QStringList& files) {
    for (const QString& file : files)
        if (QString report = reportIn(file); !report.isEmpty())
            return report;
    return {};
}

} // namespace korvel::test
