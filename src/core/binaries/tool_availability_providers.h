#pragma once

#include "core/binaries/binary_type.h"
#include "core/binaries/tool_facts_refresh.h"
#include "core/providers/async_value.h"
#include "core/providers/provider.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace korvel {

class ProviderBase;
class ProviderRef;

// What the rest of the application knows of each managed tool. Each value is
// read once from the tool manager (after its start-up) and kept until
// refreshBinaryAvailability drops it.
extern const ProviderFamily<AsyncValue<bool>, BinaryType> binaryAvailableProvider;
extern const ProviderFamily<AsyncValue<std::optional<QString>>, BinaryType> binaryPathProvider;
extern const ProviderFamily<AsyncValue<std::optional<QString>>, BinaryType> binaryVersionProvider;
extern const Provider<AsyncValue<QList<BinaryType>>> missingBinariesProvider;
extern const Provider<AsyncValue<bool>> allBinariesAvailableProvider;

// The yt-dlp path for a provider being built: at once when it is known, else
// asked again every 2 s for up to 600 s; none when it does not appear or when
// the calling provider is disposed first. The caller is rebuilt whenever the
// yt-dlp path provider is.
QCoro::Task<std::optional<QString>> awaitBinaryPath(ProviderRef& ref);

// The JavaScript runtime for the installed yt-dlp: the deno path when that
// yt-dlp takes one, else none. The caller is rebuilt whenever either tool's
// providers are.
QCoro::Task<std::optional<QString>> awaitJsRuntimeForYtdlp(ProviderRef& ref);

// The installed yt-dlp version, none on any failure or after 5 s.
QCoro::Task<std::optional<QString>> installedYtdlpVersion(ProviderRef& ref);

// Makes every tool provider ask the tool manager again on its next read.
void refreshBinaryAvailability(const std::function<void(const ProviderBase&)>& invalidate);

// The tool facts of this container, read again on request.
extern const Provider<std::shared_ptr<ToolFactsRefresh>> toolFactsRefreshProvider;

} // namespace korvel
