/*
 * Reports how the download tools stand at the moment of a failure: whether they go through a proxy
 * and which yt-dlp version is installed.
 */
#include "features/support/wiring/tool_failure_facts_context.h"

#include "core/binaries/binary_manager.h"
#include "core/binaries/tool_path_waiter.h"
#include "core/network/tool_proxy.h"
#include "core/utils/required_port.h"

namespace korvel {

ToolFailureFactsContext::ToolFailureFactsContext(ToolProxy& proxy, std::shared_ptr<BinaryManager> tools,
                                                 std::shared_ptr<TimerSource> timers)
    : m_proxy(proxy)
    , m_tools(requiredPort(std::move(tools), "ToolFailureFactsContext", "tools"))
    , m_timers(requiredPort(std::move(timers), "ToolFailureFactsContext", "timers")) {}

bool ToolFailureFactsContext::proxyInUseNow() const {
    // Only the exact word none means no proxy; any other summary, even an empty one, counts as a
    // proxy in use.
    return m_proxy.summary() != QLatin1String("none");
}

QCoro::Task<std::optional<QString>> ToolFailureFactsContext::installedEngine() {
    // Held, not reached through this context: the answer may come after it went.
    const std::shared_ptr<BinaryManager> tools = m_tools;
    auto reading = installedYtdlpVersion(*tools, m_timers);
    co_return co_await std::move(reading);
}

} // namespace korvel
