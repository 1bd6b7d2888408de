/*
 * Gives the vault's exceptions their message text and reduces a caught error to one VaultException
 * with a short code. Four of the types wrap the code in their own name, while the state and format
 * errors pass on the bare code. scrubVaultError rethrows what it is given and chooses the code by
 * type, so a foreign error's message and paths stay behind.
 */
#include "features/vault/domain/vault_errors.h"

#include "core/database/database_errors.h"
#include "core/utils/files/file_system_exception.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace korvel::vault {

namespace {
// The kind "VaultException" with the code "not_found" gives "VaultException(not_found)".
QString vaultErrorText(const char* kind, const QString& code) {
    return QString::fromLatin1(kind) + QLatin1Char('(') + code + QLatin1Char(')');
}

// Only a positive number is added: 28 gives "io_error_28", while 0 or less gives plain "io_error".
QString ioCode(int number) {
    return number > 0 ? QStringLiteral("io_error_") + QString::number(number) : QStringLiteral("io_error");
}
} // namespace

VaultException::VaultException(QString code)
    : CodedError(code, vaultErrorText("VaultException", code)) {}

VaultCryptoException::VaultCryptoException(QString code)
    : CodedError(code, vaultErrorText("VaultCryptoException", code)) {}

VaultSetupException::VaultSetupException(QString code)
    : CodedError(code, vaultErrorText("VaultSetupException", code)) {}

VaultAuthException::VaultAuthException(QString code)
    : CodedError(code, vaultErrorText("VaultAuthException", code)) {}

VaultThrottledException::VaultThrottledException(int seconds)
    : m_seconds(seconds)
    , m_what("VaultThrottledException(" + std::to_string(seconds) + "s)") {}

VaultStateError::VaultStateError(QString code)
    : CodedError(std::move(code)) {}

VaultFormatError::VaultFormatError(QString code)
    : CodedError(std::move(code)) {}

// The first matching handler wins, so a type must stand before its own base class.
VaultException scrubVaultError(const std::exception_ptr& error) {
    // std::rethrow_exception must not be given a null pointer, so that case is answered first.
    if (!error)
        return VaultException(QStringLiteral("unknown_error"));
    const QString internal = QStringLiteral("internal_error");
    try {
        std::rethrow_exception(error);
    } catch (const VaultException& e) {
        return e;
    } catch (const VaultCryptoException& e) {
        return VaultException(e.code());
    } catch (const FileSystemException& e) {
        if (e.osError().code == kErrorFileNotFound)
            return VaultException(QStringLiteral("not_found"));
        return VaultException(ioCode(e.osError().code));
    } catch (const std::filesystem::filesystem_error& e) {
        // Comparing with std::errc goes through the error category, so it matches by meaning and
        // not by the platform's own number.
        if (e.code() == std::errc::no_such_file_or_directory)
            return VaultException(QStringLiteral("not_found"));
        return VaultException(ioCode(osErrorCode(e.code().value())));
    } catch (const VaultStateError&) {
        return VaultException(internal);
    } catch (const VaultFormatError&) {
        return VaultException(internal);
    } catch (const DatabaseStateError&) {
        return VaultException(internal);
    } catch (const DatabaseArgumentError&) {
        return VaultException(internal);
    } catch (const nlohmann::json::exception&) {
        return VaultException(internal);
    } catch (const std::invalid_argument&) {
        return VaultException(internal);
    } catch (const std::logic_error&) {
        // Also the base of std::invalid_argument, whose own handler above gives the same code.
        return VaultException(internal);
    } catch (...) {
    }
    return VaultException(QStringLiteral("unknown_error"));
}

} // namespace korvel::vault
