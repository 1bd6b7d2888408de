#pragma once

#include "core/services/diagnostics/crash_signal_lines.h"

#include <memory>

namespace korvel {

class SupportLocalNotifier;

// The crash signals' lines, kept in the support side's local timeline.
class SupportCrashSignalLines final : public CrashSignalLines {
public:
    explicit SupportCrashSignalLines(std::weak_ptr<SupportLocalNotifier> local);

    void add(const QString& kind, const QString& id, Instant at, const Args& args) override;
    void update(const QString& id, const Args& args) override;
    std::optional<Args> argsOf(const QString& id) const override;

private:
    std::weak_ptr<SupportLocalNotifier> m_local;
};

} // namespace korvel
