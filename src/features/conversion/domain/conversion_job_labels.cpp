/*
 * Formats a job's progress, sizes, remaining time and failure for display. Values that are not
 * known yet give an empty string, and wording that depends on the language goes through
 * AppLocalizations.
 */
#include "features/conversion/domain/conversion_job_labels.h"

#include "core/l10n/app_localizations.h"
#include "features/conversion/domain/conversion_failure.h"

#include <cmath>

namespace korvel {

// Progress is a fraction: 0.456 shows as "45.6%".
QString conversionProgressPercent(const ConversionJob& job) {
    return QString::number(job.progress * 100, 'f', 1) + QLatin1Char('%');
}

bool isSameConversionSize(const ConversionJob& job) {
    if (!job.outputSize || job.inputSize == 0)
        return false;
    // The difference is measured against the input: from 1000 bytes, 995 is 0.5 % off and counts
    // as the same, while 990 is exactly 1 % off and does not. The zero test above keeps this from
    // dividing by zero.
    return std::abs(double(*job.outputSize - job.inputSize)) / double(job.inputSize) * 100 < 1;
}

QString conversionSizeChangeText(const ConversionJob& job) {
    if (!job.outputSize || job.inputSize == 0)
        return QString();
    if (isSameConversionSize(job))
        return AppLocalizations::tr(QStringLiteral("converter.sameSize"));
    // Positive when the output shrank: 1000 to 250 bytes gives 0.75 and "75" smaller, 1000 to 1500
    // gives -0.5 and "50" larger. The sign only picks the wording.
    const double ratio = 1 - double(*job.outputSize) / double(job.inputSize);
    const QString percent = QString::number(std::abs(ratio) * 100, 'f', 0);
    return AppLocalizations::tr(ratio > 0 ? QStringLiteral("converter.smaller") : QStringLiteral("converter.larger"),
                                {}, {{QStringLiteral("percent"), percent}});
}

namespace {
// Units are powers of 1024, so 1536 bytes reads "1.5 KB". Megabytes are what remains once the
// other ranges have returned.
QString sizeLabel(qint64 bytes) {
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    if (bytes >= 1073741824)
        return QString::number(double(bytes) / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
}
} // namespace

QString conversionInputSizeLabel(const ConversionJob& job) { return sizeLabel(job.inputSize); }

QString conversionOutputSizeLabel(const ConversionJob& job) {
    return job.outputSize ? sizeLabel(*job.outputSize) : QString();
}

QString conversionEtaText(const std::optional<std::chrono::seconds>& eta) {
    if (!eta)
        return QString();
    // A negative estimate is shown as 0:00.
    const qint64 total = std::max<qint64>(0, eta->count());
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const QString seconds = QStringLiteral("%1").arg(total % 60, 2, 10, QLatin1Char('0'));
    // Hours appear only when there are some, and minutes are padded only after hours: 65 seconds
    // reads "1:05" and 3725 reads "1:02:05".
    const QString time = hours == 0 ? QStringLiteral("%1:%2").arg(minutes).arg(seconds)
                                    : QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds);
    return AppLocalizations::tr(QStringLiteral("studio.job.timeLeft"), {}, {{QStringLiteral("time"), time}});
}

QString conversionFailureText(const ConversionJob& job) {
    // Classified on each call rather than stored, so the text follows the current language. A job
    // without an error message gets the unknown failure.
    const ConversionFailure failure = ConversionFailure::classify(job.errorMessage);
    return AppLocalizations::tr(failure.key, {}, failure.args);
}

} // namespace korvel
