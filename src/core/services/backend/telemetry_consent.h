#pragma once

#include <functional>
#include <map>

namespace korvel {

// The user's two consent switches as the diagnostic and usage paths read
// them, at the moment of each call: in the running application, those of
// the TelemetryPolicy the start-up read; both are on unless the user turned
// them off.
class TelemetryConsent {
public:
    // Which consent an event needs: diagnostics (the crash-report consent) or usage.
    enum class Category { diagnostics, usage };
    using Listener = std::function<void()>;
    virtual ~TelemetryConsent() = default;
    bool allows(Category category) const
    {
        return category == Category::usage ? usageEnabled() : crashReportsEnabled();
    }
    virtual bool crashReportsEnabled() const = 0;
    virtual bool usageEnabled() const = 0;
    // Called after any change of either switch; answers an id for removal.
    virtual int addListener(Listener listener) = 0;
    virtual void removeListener(int id) = 0;
};

// Switches held here, for tests and for a process without stored consent.
class FixedTelemetryConsent final : public TelemetryConsent {
public:
    explicit FixedTelemetryConsent(bool crashReports = true, bool usage = true)
        : m_crashReports(crashReports)
        , m_usage(usage)
    {
    }
    bool crashReportsEnabled() const override { return m_crashReports; }
    bool usageEnabled() const override { return m_usage; }
    int addListener(Listener listener) override;
    void removeListener(int id) override;
    void set(bool crashReports, bool usage);

private:
    bool m_crashReports;
    bool m_usage;
    int m_nextId = 1;
    std::map<int, Listener> m_listeners;
};

} // namespace korvel
