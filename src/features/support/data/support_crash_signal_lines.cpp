#include "features/support/data/support_crash_signal_lines.h"

#include "core/utils/async/detach.h"

#include <stdexcept>
#include "features/support/data/support_local_notifier.h"

namespace korvel {

SupportCrashSignalLines::SupportCrashSignalLines(std::weak_ptr<SupportLocalNotifier> local)
    : m_local(std::move(local))
{
}

void SupportCrashSignalLines::add(const QString& kind, const QString& id, Instant at, const Args& args)
{
    // The crash signals name the kinds they write; another name is a fault of ours.
    const std::optional<LocalLineKind> known = localLineKindFromString(kind);
    if (!known)
        throw std::invalid_argument("No timeline line is of the kind " + kind.toStdString());
    // The line is published at once; only the write is left running.
    if (const auto local = m_local.lock())
        detach(local->addLine(*known, args, at, id), local.get());
}

void SupportCrashSignalLines::update(const QString& id, const Args& args)
{
    if (const auto local = m_local.lock())
        detach(local->updateLineArgs(id, args), local.get());
}

std::optional<CrashSignalLines::Args> SupportCrashSignalLines::argsOf(const QString& id) const
{
    const auto local = m_local.lock();
    if (!local)
        return std::nullopt;
    for (const LocalLine& line : local->state().lines) {
        if (line.id == id)
            return line.args;
    }
    return std::nullopt;
}

} // namespace korvel
