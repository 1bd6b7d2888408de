/*
 * Builds the two errors of a failed web view start; the second can carry the first as its cause
 * and looks inside it to tell a missing runtime from other failures.
 */
#include "core/services/web_view/web_view_environment.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

WebViewPlatformError::WebViewPlatformError(QString code, QString message)
    : CodedError(code, message + u" ("_s + code + u")"_s)
    , m_message(std::move(message))
{
}

// m_what is built from m_message because `message` has been moved from by then.
WebViewEnvironmentInitializationException::WebViewEnvironmentInitializationException(QString message,
                                                                                     std::exception_ptr cause)
    : m_message(std::move(message))
    , m_cause(std::move(cause))
    , m_what((u"WebViewEnvironmentInitializationException: "_s + m_message).toStdString())
{
}

bool WebViewEnvironmentInitializationException::runtimeMissing() const
{
    // Rethrowing a null exception_ptr is undefined, so a missing cause is answered first.
    if (!m_cause)
        return false;
    try {
        std::rethrow_exception(m_cause);
    } catch (const WebViewPlatformError& error) {
        return error.code().toLower() == QLatin1StringView(WebViewPlatformError::runtimeMissingCode);
    } catch (...) {
        return false;
    }
}

} // namespace korvel
