/*
 * Puts small caches in front of another intake and asks it only about texts they do not hold. Both
 * methods are const yet fill the caches, which are mutable for that.
 */
#include "features/command_bar/domain/remembered_intake.h"

#include "core/utils/required_port.h"

namespace korvel {

RememberedIntake::RememberedIntake(std::shared_ptr<const CommandBarIntake> intake)
    : m_intake(requiredPort(std::move(intake), "RememberedIntake", "CommandBarIntake")) {}

SmartInputType RememberedIntake::classify(const QString& text) const {
    if (const auto known = m_types.get(text))
        return *known;
    const SmartInputType type = m_intake->classify(text);
    m_types.put(text, type);
    return type;
}

BatchImportResult RememberedIntake::parseUrls(const QString& text) const {
    if (auto known = m_parsed.get(text))
        return std::move(*known);
    BatchImportResult parsed = m_intake->parseUrls(text);
    // Passed without a move, since parsed is still returned below.
    m_parsed.put(text, parsed);
    return parsed;
}

} // namespace korvel
