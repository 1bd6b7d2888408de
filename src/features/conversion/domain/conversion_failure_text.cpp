/*
 * Reduces an engine message to the short English sentence a failed job stores. A full disk is
 * tested first, then phrases are looked up in the lowercased message without its paths, and the
 * first hit decides. The sentences contain phrases that ConversionFailure::classify looks for,
 * such as "too much memory", so rewording one means checking its rules as well.
 */
#include "features/conversion/domain/conversion_failure_text.h"

#include "core/errors/conversion_disk_full.h"
#include "features/conversion/domain/conversion_failure.h"

namespace korvel {

QString sanitizeConversionError(const QString& message) {
    if (ConversionDiskFull::matches(message))
        return ConversionDiskFull::message();
    // A start failure skips the phrases, since a "no such file" in it would otherwise be taken for
    // a missing input file.
    if (!ConversionFailure::isEngineStartFailure(message)) {
        const QString lower = ConversionFailure::withoutPaths(message).toLower();
        const auto has = [&lower](const char* part) { return lower.contains(QLatin1String(part)); };
        if (has("permission denied"))
            return QStringLiteral("Permission denied — check that the output folder is writable");
        if (has("no such file"))
            return QStringLiteral("Input file not found — it may have been moved or deleted");
        if (has("invalid data found") || has("invalid argument"))
            return QStringLiteral("Invalid data — the input file may be corrupt. Try re-downloading it");
        if (has("codec not found") || (has("encoder") && has("not found")))
            return QStringLiteral(
                "Codec not available — try a different output format or codec in Advanced settings");
        if (has("already exists") && has("overwrite"))
            return QStringLiteral("Output file already exists");
        if (has("out of memory") || has("cannot allocate"))
            return QStringLiteral("Out of memory — try a lower resolution or close other applications");
        if (has("broken pipe") || has("killed"))
            return QStringLiteral("Process was terminated — conversion may have used too much memory");
    }
    // A 250-character message becomes its first 200 characters plus three dots, 203 in all.
    if (message.size() <= 200)
        return message;
    return message.left(200) + QStringLiteral("...");
}

} // namespace korvel
