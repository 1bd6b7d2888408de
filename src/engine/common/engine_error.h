#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::engine {

// A failure the engine answers with an error reply. Its description is the
// top message, then (when there are causes) a blank line, "Caused by:" and
// one indented line per cause; callers match phrases in that text.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(std::string message, std::vector<std::string> causes = {});
    const std::string& message() const { return m_message; }
    const std::vector<std::string>& causes() const { return m_causes; }
    std::string description() const;

private:
    std::string m_message;
    std::vector<std::string> m_causes;
};

// A second initialisation of something that is already up; the first one
// stands. Its reply carries its own status, so the app tells it by type.
class AlreadyInitializedError final : public EngineError {
public:
    using EngineError::EngineError;
};

} // namespace korvel::engine
