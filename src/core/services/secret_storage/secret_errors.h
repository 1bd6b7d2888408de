#pragma once

#include <QString>
#include <exception>
#include <string>

namespace korvel {

// What went wrong with a secret file, and what the store did about it.
enum class SecretFileProblem { io, decrypt, format };
enum class SecretFileAction { retriedOk, quarantined, unavailable };
QString toString(SecretFileProblem problem);
QString toString(SecretFileAction action);

class SecretFileUnavailable final : public std::exception {
public:
    SecretFileUnavailable(QString key, QString cause);
    const QString& key() const { return m_key; }
    const QString& cause() const { return m_cause; }
    QString message() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_key;
    QString m_cause;
    std::string m_what;
};

// Bytes that are not what the store wrote: wrong magic, bad UTF-8 or JSON,
// another key's document.
class SecretFormatException final : public std::exception {
public:
    explicit SecretFormatException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// An operation that cannot be done in the store's present state.
class SecretStateException final : public std::exception {
public:
    explicit SecretStateException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// The master key exists but cannot be reached now (a locked keyring). Files
// sealed under it are kept, never treated as undecryptable.
class SecretKeyUnavailable final : public std::exception {
public:
    explicit SecretKeyUnavailable(QString reason);
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

} // namespace korvel
