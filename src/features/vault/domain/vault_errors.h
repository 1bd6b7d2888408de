#pragma once

#include "core/errors/coded_error.h"

#include <QString>
#include <exception>
#include <string>

namespace korvel::vault {

// A vault failure whose message is a safe snake_case code: no path, no file
// name and no text of the user ever goes into it, so it may be stored and shown.
class VaultException final : public CodedError<> {
public:
    explicit VaultException(QString code);
};

// The wrapped master key could not be read ("bad_format") or opened ("wrong_key").
class VaultCryptoException final : public CodedError<> {
public:
    explicit VaultCryptoException(QString code);
};

// Setup refused: "already_configured", "secret_too_short", "secure_storage_unavailable".
class VaultSetupException final : public CodedError<> {
public:
    explicit VaultSetupException(QString code);
};

// Unlock refused: "wrong_secret", "device_secret_missing".
class VaultAuthException final : public CodedError<> {
public:
    explicit VaultAuthException(QString code);
};

// Too many wrong secrets in a row: the next try is allowed after `seconds`.
class VaultThrottledException final : public std::exception {
public:
    explicit VaultThrottledException(int seconds);
    int seconds() const { return m_seconds; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_seconds;
    std::string m_what;
};

// The vault's records disagree with what an operation needs; the message is a code.
class VaultStateError final : public CodedError<> {
public:
    explicit VaultStateError(QString code);
};

// A value that would become a vault file name has the wrong shape.
class VaultFormatError final : public CodedError<> {
public:
    explicit VaultFormatError(QString code);
};

// Any error as a vault code that is safe to store: the vault's own codes as
// they are, file errors as "not_found" or "io_error[_<number>]", mistakes of
// state, argument or format as "internal_error", anything else "unknown_error".
VaultException scrubVaultError(const std::exception_ptr& error);

} // namespace korvel::vault
