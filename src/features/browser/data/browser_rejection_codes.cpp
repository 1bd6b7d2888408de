/*
 * Turns a stored exception into a short code by rethrowing it and looking at its type, kind and
 * data, with one fallback for whatever does not fit.
 */
#include "features/browser/data/browser_rejection_codes.h"

#include "core/errors/app_exception.h"

#include <QStringList>

namespace korvel::browser {

QString rejectionCodeFor(const std::exception_ptr& error) {
    static const QStringList passedThrough{
        QStringLiteral("wifi_only_required"),      QStringLiteral("vault_unlock_required"),
        QStringLiteral("vault_capacity_exceeded"), QStringLiteral("insufficient_disk_space"),
        QStringLiteral("library_root_confirmation_required")};
    const QString fallback = QStringLiteral("materialization_not_queued");
    // std::rethrow_exception must not be given a null pointer, so this case is answered before the
    // try.
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const AppException& failure) {
        const bool coded = failure.kind() == AppException::Kind::download ||
                           failure.kind() == AppException::Kind::network;
        // The data is checked to be a string before it is read as one; a code not on the list
        // falls through to the fallback.
        if (coded && failure.data().is_string()) {
            const QString code = QString::fromStdString(failure.data().get<std::string>());
            if (passedThrough.contains(code))
                return code;
        }
    } catch (...) {
    }
    return fallback;
}

} // namespace korvel::browser
