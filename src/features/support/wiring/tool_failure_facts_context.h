#pragma once

#include "features/support/domain/failure_facts_recorder.h"

#include <memory>

namespace korvel {

class BinaryManager;
class TimerSource;
class ToolProxy;

// A failure's moment as the tools see it: the tools' proxy summary and the
// installed yt-dlp.
class ToolFailureFactsContext final : public FailureFactsContext {
public:
    ToolFailureFactsContext(ToolProxy& proxy, std::shared_ptr<BinaryManager> tools, std::shared_ptr<TimerSource> timers);

    bool proxyInUseNow() const override;
    QCoro::Task<std::optional<QString>> installedEngine() override;

private:
    ToolProxy& m_proxy;
    std::shared_ptr<BinaryManager> m_tools;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace korvel
