#pragma once

#include <QString>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace korvel {

// A run or step that was cancelled; callers treat it as cancellation, not failure.
class ProcessCancelledException final : public std::exception {
public:
    const char* what() const noexcept override { return "ProcessCancelledException"; }
};

class ProcessOutputLimitException final : public std::exception {
public:
    explicit ProcessOutputLimitException(qint64 maxCapturedOutputBytes);
    qint64 maxCapturedOutputBytes() const { return m_maxCapturedOutputBytes; }
    QString message() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    qint64 m_maxCapturedOutputBytes;
    std::string m_what;
};

// The time limit of a run passed.
class ProcessTimeoutException final : public std::exception {
public:
    explicit ProcessTimeoutException(std::chrono::milliseconds duration);
    std::chrono::milliseconds duration() const { return m_duration; }
    QString message() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::chrono::milliseconds m_duration;
    std::string m_what;
};

// A process that was still alive after it had been killed and awaited twice.
class ProcessTerminationException final : public std::exception {
public:
    explicit ProcessTerminationException(std::optional<QString> cause = {});
    const std::optional<QString>& cause() const { return m_cause; }
    QString message() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::optional<QString> m_cause;
    std::string m_what;
};

} // namespace korvel
