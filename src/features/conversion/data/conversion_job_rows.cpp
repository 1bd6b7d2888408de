/*
 * Translates between a conversion job and its row in the conversion_jobs table, one function for
 * each direction. The two are not mirror images: the first writes what is known when a job is
 * created, while the second also reads the output size, error text and start and end times. Column
 * names must agree in both and with the table.
 */
#include "features/conversion/data/conversion_job_rows.h"

#include "core/database/app_schema.h"

namespace korvel {

Companion conversionJobRow(const ConversionJob& job) {
    Companion row(AppSchema::table(QStringLiteral("conversion_jobs")));
    // The status is stored as text and the configuration as JSON, so both need their parser on the
    // way back. An unknown duration is stored as an explicit NULL, and one of 90 s as 90000.
    row.set(QStringLiteral("id"), job.id)
        .set(QStringLiteral("input_path"), job.inputPath)
        .set(QStringLiteral("output_path"), job.outputPath)
        .set(QStringLiteral("input_filename"), job.inputFilename)
        .set(QStringLiteral("output_filename"), job.outputFilename)
        .set(QStringLiteral("status"), toString(job.status))
        .set(QStringLiteral("progress"), job.progress)
        .set(QStringLiteral("input_size"), job.inputSize)
        .set(QStringLiteral("duration_ms"),
             job.duration ? SqlValue(qint64(job.duration->count())) : SqlValue(nullptr))
        .set(QStringLiteral("preset_name"), job.presetName)
        .set(QStringLiteral("config_json"), job.config.toJsonString())
        .set(QStringLiteral("download_id"), job.downloadId)
        .set(QStringLiteral("created_at"), job.createdAt);
    return row;
}

ConversionJob conversionJobFromRow(const TableRow& row) {
    ConversionJob job;
    job.id = row.text(QStringLiteral("id"));
    job.inputPath = row.text(QStringLiteral("input_path"));
    job.outputPath = row.text(QStringLiteral("output_path"));
    job.inputFilename = row.text(QStringLiteral("input_filename"));
    job.outputFilename = row.text(QStringLiteral("output_filename"));
    job.status = conversionStatusFromString(row.text(QStringLiteral("status")));
    job.progress = row.value(QStringLiteral("progress")).toReal();
    job.inputSize = row.integer(QStringLiteral("input_size"));
    job.outputSize = row.optInteger(QStringLiteral("output_size"));
    // NULL leaves the duration empty, which keeps an unknown length apart from a length of 0.
    if (const auto ms = row.optInteger(QStringLiteral("duration_ms")))
        job.duration = std::chrono::milliseconds(*ms);
    job.presetName = row.optText(QStringLiteral("preset_name"));
    // The parser may throw, and then the whole row yields no job.
    job.config = ConversionConfig::fromJsonString(row.text(QStringLiteral("config_json")));
    job.downloadId = row.optInteger(QStringLiteral("download_id"));
    job.errorMessage = row.optText(QStringLiteral("error_message"));
    job.createdAt = row.dateTime(QStringLiteral("created_at"));
    job.startedAt = row.optDateTime(QStringLiteral("started_at"));
    job.completedAt = row.optDateTime(QStringLiteral("completed_at"));
    return job;
}

} // namespace korvel
