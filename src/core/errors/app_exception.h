#pragma once

#include "core/utils/json.h"

#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

// Field name to message, in insertion order.
using ValidationErrors = std::vector<std::pair<QString, QString>>;

// The application's own error union: network, download, storage, permission
// and validation failures. `data` holds any JSON value; null means none.
class AppException final : public std::exception {
public:
    enum class Kind { network, download, storage, permission, validation };

    static AppException network(QString message, std::optional<int> statusCode = {}, Json data = nullptr);
    static AppException download(QString message, std::optional<QString> url = {}, Json data = nullptr);
    static AppException storage(QString message, std::optional<QString> path = {}, Json data = nullptr);
    static AppException permission(QString message, std::optional<QString> resource = {});
    static AppException validation(QString message, std::optional<ValidationErrors> errors = {});

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }
    // url, path or resource, by variant.
    const std::optional<QString>& url() const { return m_detail; }
    const std::optional<QString>& path() const { return m_detail; }
    const std::optional<QString>& resource() const { return m_detail; }
    const Json& data() const { return m_data; }
    const std::optional<ValidationErrors>& errors() const { return m_errors; }

    // The network branch when this is a network error, else the fallback.
    template <class R>
    R maybeWhen(const std::function<R(const QString&, std::optional<int>, const Json&)>& networkBranch,
                const std::function<R()>& orElse) const
    {
        return m_kind == Kind::network ? networkBranch(m_message, m_statusCode, m_data) : orElse();
    }

    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    bool operator==(const AppException& other) const;
    size_t hash() const;

private:
    AppException(Kind kind, QString message);
    // A failure about one named thing (a url, a path, a resource).
    static AppException aboutDetail(Kind kind, QString message, std::optional<QString> detail, Json data);
    void finish();

    Kind m_kind;
    QString m_message;
    std::optional<int> m_statusCode;
    std::optional<QString> m_detail;
    Json m_data;
    std::optional<ValidationErrors> m_errors;
    std::string m_what;
};

// A failure made from a thrown value that was not an exception.
class PlainException final : public std::exception {
public:
    explicit PlainException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// A child process that could not be started.
class ProcessStartException final : public std::exception {
public:
    explicit ProcessStartException(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_message;
    std::string m_what;
};

// Work refused while the process work admission gate is closed.
class ProcessWorkAdmissionClosed final : public std::exception {
public:
    explicit ProcessWorkAdmissionClosed(QString reason = {});
    const QString& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_reason;
    std::string m_what;
};

inline constexpr const char* kHeldForUpdateCode = "process_work_admission_closed_for_update";

// Looks up a translation key; the localization layer supplies it.
using TextLookup = std::function<QString(const QString& key)>;

namespace AppExceptionX {
AppException heldForUpdate(const TextLookup& tr);
bool isHeldForUpdate(const std::exception_ptr& error);
bool isHeldForUpdate(const std::exception& error);
// The text shown to the user for any error.
QString readableMessage(const std::exception_ptr& error, const TextLookup& tr);
QString readableMessage(const std::exception& error, const TextLookup& tr);
} // namespace AppExceptionX

// Text form of any caught error, as logs show it.
QString errorText(const std::exception_ptr& error);

// Text form of a JSON value as the system prints values (texts unquoted).
QString valueText(const Json& value);

} // namespace korvel
