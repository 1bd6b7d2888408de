#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel::bridge {

// Base of the bridge's errors: a message and a text form "<Class>(<message>)"
// or a fixed sentence, as the subclass builds it.
class BridgeError : public std::exception {
public:
    const QString& message() const { return m_message; }
    QString toString() const { return m_text; }
    const char* what() const noexcept override { return m_what.c_str(); }

protected:
    BridgeError(QString message, QString text);

private:
    QString m_message;
    QString m_text;
    std::string m_what;
};

// An error reply of the engine; callers look for phrases in the message.
class EngineException final : public BridgeError {
public:
    explicit EngineException(const QString& message);
};

// A panic reply of the engine.
class EnginePanicException final : public BridgeError {
public:
    explicit EnginePanicException(const QString& message);
};

// The engine bridge, or the engine's download manager, was initialised
// before; the first initialisation stands.
class AlreadyInitializedException final : public BridgeError {
public:
    explicit AlreadyInitializedException(const QString& message);
};

// The bridge used in a state that does not allow it (not initialised,
// content hashes out of sync).
class BridgeStateException final : public BridgeError {
public:
    explicit BridgeStateException(const QString& message);
};

// The library could not be opened or lacks an entry point.
class BridgeLoadException final : public BridgeError {
public:
    explicit BridgeLoadException(const QString& message);
};

// A reply the bridge cannot read: an unknown status, an error reply for an
// operation without an error type, a short or malformed payload.
class BridgeReplyException final : public BridgeError {
public:
    explicit BridgeReplyException(const QString& message);
};

// The engine library belongs to another build of the app.
class NativeBridgeMismatch final : public BridgeError {
public:
    NativeBridgeMismatch(QString engineAbi, QString expectedAbi);
    const QString& engineAbi() const { return m_engineAbi; }
    const QString& expectedAbi() const { return m_expectedAbi; }
    // First 12 characters, the whole text when shorter, "none" when empty.
    static QString shortForm(const QString& text);

private:
    QString m_engineAbi;
    QString m_expectedAbi;
};

} // namespace korvel::bridge
