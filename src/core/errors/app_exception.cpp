/*
 * Builds the application's errors and turns thrown values into text for logs and users. The
 * AppException factories fill the fields and then call finish(), which renders toString() once
 * into the buffer that what() returns. errorText() reads such text back from a captured exception,
 * and readableMessage() reduces an error to what a user sees. An update hold travels as a download
 * error marked by a code in its data.
 */
#include "core/errors/app_exception.h"

#include <QRegularExpression>

namespace korvel {

namespace {

QString optionalText(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

// A missing list prints as null and an empty one as {}, so the two stay distinct. Two entries
// print like {name: required, age: too low}.
QString errorsText(const std::optional<ValidationErrors>& errors)
{
    if (!errors)
        return QStringLiteral("null");
    QStringList parts;
    for (const auto& [field, message] : *errors)
        parts << field + QStringLiteral(": ") + message;
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

// Calls itself for nested values, so strings are bare at every depth: {"a": ["x", 1]} becomes {a:
// [x, 1]}.
QString valueText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        QStringList parts;
        for (const auto& item : value)
            parts << valueText(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
        QStringList parts;
        for (const auto& [key, item] : value.items())
            parts << QString::fromStdString(key) + QStringLiteral(": ") + valueText(item);
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::number_float: {
        const double d = value.get<double>();
        // Seventeen significant digits tell any two doubles apart. The value 3.0 comes out as "3"
        // and gets ".0" back, so it does not read like an integer; 1e+20 has an e, and inf and nan
        // have an n, so they stay as they are.
        QString text = QString::number(d, 'g', 17);
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
            text += QStringLiteral(".0");
        return text;
    }
    default:
        return QString::fromStdString(value.dump());
    }
}

AppException::AppException(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
{
}

AppException AppException::network(QString message, std::optional<int> statusCode, Json data)
{
    AppException e(Kind::network, std::move(message));
    e.m_statusCode = statusCode;
    e.m_data = std::move(data);
    e.finish();
    return e;
}

// m_detail serves url, path and resource alike; the kind decides which label toString() prints for
// it.
AppException AppException::aboutDetail(Kind kind, QString message, std::optional<QString> detail, Json data)
{
    AppException e(kind, std::move(message));
    e.m_detail = std::move(detail);
    e.m_data = std::move(data);
    e.finish();
    return e;
}

AppException AppException::download(QString message, std::optional<QString> url, Json data)
{
    return aboutDetail(Kind::download, std::move(message), std::move(url), std::move(data));
}

AppException AppException::storage(QString message, std::optional<QString> path, Json data)
{
    return aboutDetail(Kind::storage, std::move(message), std::move(path), std::move(data));
}

AppException AppException::permission(QString message, std::optional<QString> resource)
{
    return aboutDetail(Kind::permission, std::move(message), std::move(resource), Json());
}

AppException AppException::validation(QString message, std::optional<ValidationErrors> errors)
{
    AppException e(Kind::validation, std::move(message));
    e.m_errors = std::move(errors);
    e.finish();
    return e;
}

// Must run after the last field is set: what() only hands out this stored text, so a later change
// to a field would not show in it.
void AppException::finish() { m_what = toString().toStdString(); }

QString AppException::toString() const
{
    const QString m = QStringLiteral("message: ") + m_message;
    switch (m_kind) {
    case Kind::network:
        // The multi-argument arg() fills all places in one pass, so a "%2" inside the message
        // stays as text.
        return QStringLiteral("AppException.network(%1, statusCode: %2, data: %3)")
            .arg(m, m_statusCode ? QString::number(*m_statusCode) : QStringLiteral("null"), valueText(m_data));
    case Kind::download:
        return QStringLiteral("AppException.download(%1, url: %2, data: %3)")
            .arg(m, optionalText(m_detail), valueText(m_data));
    case Kind::storage:
        return QStringLiteral("AppException.storage(%1, path: %2, data: %3)")
            .arg(m, optionalText(m_detail), valueText(m_data));
    case Kind::permission:
        return QStringLiteral("AppException.permission(%1, resource: %2)").arg(m, optionalText(m_detail));
    case Kind::validation:
        return QStringLiteral("AppException.validation(%1, errors: %2)").arg(m, errorsText(m_errors));
    }
    // Reached only for a value outside Kind. With no default case, compilers can warn when a new
    // kind lacks a branch.
    return {};
}

// m_what is left out because it is derived from the other fields. Validation errors compare in
// order, so the same pairs listed differently are unequal.
bool AppException::operator==(const AppException& other) const
{
    return m_kind == other.m_kind && m_message == other.m_message && m_statusCode == other.m_statusCode
        && m_detail == other.m_detail && m_data == other.m_data && m_errors == other.m_errors;
}

size_t AppException::hash() const
{
    size_t h = std::hash<int>{}(static_cast<int>(m_kind));
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(qHash(m_message));
    mix(m_statusCode ? std::hash<int>{}(*m_statusCode) : 0);
    mix(m_detail ? qHash(*m_detail) : 0);
    mix(std::hash<Json>{}(m_data));
    if (m_errors)
        for (const auto& [k, v] : *m_errors)
            mix(qHash(k) ^ (qHash(v) << 1));
    return h;
}

PlainException::PlainException(QString message)
    : m_message(std::move(message))
    , m_what((QStringLiteral("Exception: ") + m_message).toStdString())
{
}

ProcessStartException::ProcessStartException(QString message)
    : m_message(std::move(message))
    , m_what((QStringLiteral("ProcessException: ") + m_message).toStdString())
{
}

ProcessWorkAdmissionClosed::ProcessWorkAdmissionClosed(QString reason)
    : m_reason(std::move(reason))
    , m_what((QStringLiteral("ProcessWorkAdmissionClosed: ") + m_reason).toStdString())
{
}

QString errorText(const std::exception_ptr& error)
{
    if (!error)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& text) {
        return text;
    } catch (const std::string& text) {
        return QString::fromStdString(text);
    } catch (const char* text) {
        return QString::fromUtf8(text);
    } catch (...) {
        return QStringLiteral("Instance of 'unknown error'");
    }
}

namespace AppExceptionX {

AppException heldForUpdate(const TextLookup& tr)
{
    return AppException::download(tr(QStringLiteral("downloads.startHeldForUpdate")), std::nullopt,
                                  Json(kHeldForUpdateCode));
}

bool isHeldForUpdate(const std::exception& error)
{
    const auto* app = dynamic_cast<const AppException*>(&error);
    // The code in the data decides, not the message, which depends on the translation lookup.
    return app && app->kind() == AppException::Kind::download && app->data() == Json(kHeldForUpdateCode);
}

bool isHeldForUpdate(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return isHeldForUpdate(e);
    } catch (...) {
        return false;
    }
}

// Typed errors are tested first because their own message carries no class prefix; anything else
// falls back to cleaning up what().
QString readableMessage(const std::exception& error, const TextLookup& tr)
{
    if (const auto* app = dynamic_cast<const AppException*>(&error))
        return app->message();
    if (dynamic_cast<const ProcessWorkAdmissionClosed*>(&error))
        return tr(QStringLiteral("downloads.startHeldForUpdate"));
    if (const auto* process = dynamic_cast<const ProcessStartException*>(&error))
        return process->message();
    // Strips one leading class name: "FormatException: bad input" becomes "bad input". The anchor
    // leaves the same words later in the text alone.
    static const QRegularExpression prefix(QStringLiteral("^\\w*Exception:\\s*"));
    QString text = QString::fromUtf8(error.what());
    text.remove(prefix);
    if (text.startsWith(QStringLiteral("Instance of")))
        return tr(QStringLiteral("errors.unexpectedError"));
    return text;
}

QString readableMessage(const std::exception_ptr& error, const TextLookup& tr)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return readableMessage(e, tr);
    } catch (...) {
        // A thrown QString "no route" is wrapped as "Exception: no route" and comes back as "no
        // route"; an unknown type ends as the general unexpected-error text.
        return readableMessage(PlainException(errorText(error)), tr);
    }
}

} // namespace AppExceptionX
} // namespace korvel
