/*
 * Builds the texts of the secret store's exceptions and the names of its problem and action
 * values. Each exception makes its `what` text in the constructor and keeps it, so `what()` can
 * return a pointer without allocating or throwing.
 */
#include "core/services/secret_storage/secret_errors.h"

namespace korvel {

QString toString(SecretFileProblem problem) {
    switch (problem) {
    case SecretFileProblem::io:
        return QStringLiteral("io");
    case SecretFileProblem::decrypt:
        return QStringLiteral("decrypt");
    case SecretFileProblem::format:
        return QStringLiteral("format");
    }
    return QStringLiteral("io");
}

QString toString(SecretFileAction action) {
    switch (action) {
    case SecretFileAction::retriedOk:
        return QStringLiteral("retriedOk");
    case SecretFileAction::quarantined:
        return QStringLiteral("quarantined");
    case SecretFileAction::unavailable:
        return QStringLiteral("unavailable");
    }
    return QStringLiteral("unavailable");
}

// `message()` reads `m_key` and `m_cause`, so both must stay declared before `m_what`.
SecretFileUnavailable::SecretFileUnavailable(QString key, QString cause)
    : m_key(std::move(key))
    , m_cause(std::move(cause))
    , m_what(message().toStdString()) {}

QString SecretFileUnavailable::message() const {
    // One `arg` call fills both places at once, so a key that contains `%2` is left as it is.
    return QStringLiteral("SecretFileUnavailable(%1): %2").arg(m_key, m_cause);
}

SecretFormatException::SecretFormatException(QString message)
    : m_message(std::move(message))
    , m_what(("FormatException: " + m_message).toStdString()) {}

SecretStateException::SecretStateException(QString message)
    : m_message(std::move(message))
    , m_what(("Bad state: " + m_message).toStdString()) {}

SecretKeyUnavailable::SecretKeyUnavailable(QString reason)
    : m_what(("The secret key is not available: " + reason).toStdString()) {}

} // namespace korvel
