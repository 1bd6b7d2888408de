/*
 * Decides whether the installed yt-dlp is handed a JavaScript runtime, by reading its version as a
 * date and comparing that with a cutoff.
 */
#include "core/binaries/ytdlp_js_runtime.h"

#include "core/logging/app_logger.h"

#include <QRegularExpression>
#include <atomic>
#include <tuple>

namespace korvel {

bool ytdlpTakesJsRuntimes(const QString& version)
{
    static const QRegularExpression datePattern(QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(?:\\.\\d+)?$"));
    const auto match = datePattern.match(version.trimmed());
    if (!match.hasMatch())
        return false;
    const auto date = std::make_tuple(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Compares year, month and day as numbers, so "2025.9.30" is older than the cutoff although
    // "9" sorts after "11" as text.
    return date >= std::make_tuple(2025, 11, 12);
}

std::optional<QString> jsRuntimeForYtdlp(std::optional<QString> runtimePath,
                                         const std::optional<QString>& ytdlpVersion)
{
    // Returns ahead of the warning, so a missing runtime does not use up the one log line.
    if (!runtimePath || runtimePath->isEmpty())
        return std::nullopt;
    if (ytdlpVersion && ytdlpTakesJsRuntimes(*ytdlpVersion))
        return runtimePath;
    // Every listing asks again; one line says it all.
    static std::atomic_bool told{false};
    // exchange() sets the flag and returns its old value in one atomic step, so only one of
    // several concurrent callers logs.
    if (!told.exchange(true)) {
        appLogger().warning(
            QStringLiteral("[Tools] The installed yt-dlp (%1) is too old for a JavaScript runtime; it runs without one")
                .arg(ytdlpVersion.value_or(QStringLiteral("version unknown"))));
    }
    return std::nullopt;
}

} // namespace korvel
