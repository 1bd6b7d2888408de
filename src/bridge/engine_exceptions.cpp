/*
 * Builds the message, display text and what() bytes of the bridge's exceptions. Each subclass
 * passes its wording to BridgeError, which stores all three once, so the accessors only read
 * stored values.
 */
#include "bridge/engine_exceptions.h"

namespace korvel::bridge {

// m_what converts m_text, not text, which has been moved from by then; this relies on m_text being
// declared before m_what.
BridgeError::BridgeError(QString message, QString text)
    : m_message(std::move(message))
    , m_text(std::move(text))
    , m_what(m_text.toStdString()) {}

// For the message "disk full", message() stays "disk full" while toString() and what() give
// "EngineException(disk full)".
EngineException::EngineException(const QString& message)
    : BridgeError(message, QStringLiteral("EngineException(%1)").arg(message)) {}

EnginePanicException::EnginePanicException(const QString& message)
    : BridgeError(message, QStringLiteral("EnginePanicException(%1)").arg(message)) {}

AlreadyInitializedException::AlreadyInitializedException(const QString& message)
    : BridgeError(message, QStringLiteral("AlreadyInitializedException(%1)").arg(message)) {}

BridgeStateException::BridgeStateException(const QString& message)
    : BridgeError(message, QStringLiteral("Bad state: %1").arg(message)) {}

BridgeLoadException::BridgeLoadException(const QString& message)
    : BridgeError(message, QStringLiteral("Invalid argument(s): %1").arg(message)) {}

BridgeReplyException::BridgeReplyException(const QString& message)
    : BridgeError(message, QStringLiteral("Exception: %1").arg(message)) {}

QString NativeBridgeMismatch::shortForm(const QString& text) {
    if (text.isEmpty()) {
        return QStringLiteral("none");
    }
    return text.left(12);
}

// The base is initialised before the members, so shortForm reads both hashes before they are moved
// away. message() stays empty here; the sentence is only in toString() and what().
NativeBridgeMismatch::NativeBridgeMismatch(QString engineAbi, QString expectedAbi)
    : BridgeError(
          QString(),
          QStringLiteral("NativeBridgeMismatch: the engine library belongs to another build of this app "
                         "(engine bridge %1, app bridge %2). The installation is incomplete.")
              .arg(shortForm(engineAbi), shortForm(expectedAbi)))
    , m_engineAbi(std::move(engineAbi))
    , m_expectedAbi(std::move(expectedAbi)) {}

} // namespace korvel::bridge
