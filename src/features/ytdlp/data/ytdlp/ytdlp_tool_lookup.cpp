#include "features/ytdlp/data/ytdlp/ytdlp_tool_lookup.h"

#include "core/errors/app_exception.h"

namespace korvel {

QCoro::Task<YtDlpTools> lookUpYtDlpTools(QCoro::Task<std::optional<QString>> ytdlp,
                                         QCoro::Task<std::optional<QString>> deno)
{
    const std::optional<QString> path = co_await std::move(ytdlp);
    if (!path)
        throw PlainException(QStringLiteral("yt-dlp binary not found"));
    std::optional<QString> runtime;
    try {
        runtime = co_await std::move(deno);
    } catch (...) {
        // Without a runtime yt-dlp still runs; only some sites need one.
    }
    co_return YtDlpTools{*path, runtime};
}

} // namespace korvel
