/*
 * Stores the message apart from its causes, so what() gives the message alone and description()
 * joins them on each call.
 */
#include "engine/common/engine_error.h"

namespace korvel::engine {

// The base is initialised first and copies the message before m_message takes it over.
EngineError::EngineError(std::string message, std::vector<std::string> causes)
    : std::runtime_error(message)
    , m_message(std::move(message))
    , m_causes(std::move(causes)) {}

std::string EngineError::description() const {
    std::string text = m_message;
    if (!m_causes.empty()) {
        text += "\n\nCaused by:";
        for (const auto& cause : m_causes) {
            text += "\n    " + cause;
        }
    }
    return text;
}

} // namespace korvel::engine
