#pragma once

#include <QList>
#include <functional>
#include <optional>

namespace korvel {

enum class TelemetryCategory { diagnostics, usage };

// The consent switches the diagnostics services obey, held in memory.
class TelemetryPolicy final {
public:
    using Listener = std::function<void(bool usage)>;
    using CategoryListener = std::function<void(TelemetryCategory, bool)>;

    explicit TelemetryPolicy(bool crashReportsEnabled = true, bool usageEnabled = true);

    bool crashReportsEnabled() const { return m_crashReports; }
    bool usageEnabled() const { return m_usage; }
    void addListener(Listener listener) { m_listeners.append(std::move(listener)); }
    void addCategoryListener(CategoryListener listener) { m_categoryListeners.append(std::move(listener)); }

    // Stores the given switches; listeners hear of the ones that changed,
    // crash reports first, then the plain listeners with the usage switch.
    void set(std::optional<bool> crashReports, std::optional<bool> usage);

private:
    bool m_crashReports;
    bool m_usage;
    QList<Listener> m_listeners;
    QList<CategoryListener> m_categoryListeners;
};

} // namespace korvel
