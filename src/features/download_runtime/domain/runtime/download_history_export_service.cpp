/*
 * Turns downloads into CSV lines under a fixed header. Text columns pass through the escaping,
 * while numbers and ISO times are written directly, since their form holds no comma, quote or line
 * break. The header and the line list the columns separately, so both must keep the same order.
 */
#include "features/download_runtime/domain/runtime/download_history_export_service.h"

#include "features/download_model/domain/entities/download_entity.h"

#include <QStringList>

namespace korvel::DownloadHistoryExportService {

namespace {

QString isoText(Instant instant) {
    return toLocalDateTime(instant).toString(Qt::ISODateWithMs);
}

} // namespace

QString escapeCsv(const QString& text) {
    // A spreadsheet runs a cell that starts like a formula; a leading quote
    // keeps it text.
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // The apostrophe goes on before the quoting below, so it ends up inside the quotes: =1,2
    // becomes "'=1,2".
    const QString value = !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text : text;
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too.
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvHeader() {
    return QStringLiteral("id,filename,url,platform,status,savePath,totalBytes,downloadedBytes,"
                          "createdAt,updatedAt,errorMessage\n");
}

QString csvLine(const DownloadEntity& download) {
    // Eleven values, one for each header column. A missing error message becomes an empty cell, so
    // the column count stays the same.
    const QStringList values{QString::number(download.id),
                             escapeCsv(download.filename),
                             escapeCsv(download.url),
                             escapeCsv(download.platform),
                             escapeCsv(toString(download.status)),
                             escapeCsv(download.savePath),
                             QString::number(download.totalBytes),
                             QString::number(download.downloadedBytes),
                             isoText(download.createdAt),
                             isoText(download.updatedAt),
                             escapeCsv(download.errorMessage.value_or(QString()))};
    return values.join(QLatin1Char(',')) + QLatin1Char('\n');
}

} // namespace korvel::DownloadHistoryExportService
