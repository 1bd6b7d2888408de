#pragma once

#include "core/logging/stack_trace.h"
#include "core/platform/clock.h"
#include "core/platform/monotonic_clock.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace korvel {

// Keeps a burst of identical errors from becoming a burst of crash reports:
// an error is admitted once per fingerprint within 300 s, and at most 32
// fingerprints are remembered.
class CrashDeduper final {
public:
    explicit CrashDeduper(std::shared_ptr<const Clock> clock);

    // The one filter that every capture of the process passes.
    static CrashDeduper& process();

    bool shouldReport(const std::exception_ptr& error, const std::optional<StackTrace>& stackTrace);

    // The concrete type name and "::" and the first 80 characters of the
    // error's text, then "::" and its first three non-blank stack lines
    // joined with "|".
    static QString fingerprint(const std::exception_ptr& error, const std::optional<StackTrace>& stackTrace);

    static constexpr int maxEntries = 32;
    static constexpr std::chrono::seconds window{300};

private:
    // The window is a duration: a clock set back must not stretch it.
    ForwardOnlyClock m_elapsed;
    // Oldest admitted first, with the elapsed time of admission.
    std::vector<std::pair<QString, Microseconds>> m_seen;
};

} // namespace korvel
