#include "features/url_intake/presentation/snack_bar_notices.h"

#include "core/l10n/app_localizations.h"

#include <stdexcept>

namespace korvel {

SnackBarNotices::SnackBarNotices(std::shared_ptr<const SnackBarHost> host)
    : m_host(std::move(host)) {
    if (!m_host)
        throw std::invalid_argument("SnackBarNotices: the SnackBarHost is required");
}

void SnackBarNotices::toast(ToastKind kind, const QString& key, const Arguments& arguments) {
    if (AppSnackBar* bar = m_host->snackBar())
        bar->show(kindOf(kind), text(key, arguments));
}

AppSnackBar::Kind SnackBarNotices::kindOf(ToastKind kind) {
    switch (kind) {
    case ToastKind::success:
        return AppSnackBar::Success;
    case ToastKind::warning:
        return AppSnackBar::Warning;
    case ToastKind::error:
        return AppSnackBar::Error;
    case ToastKind::prompt:
        return AppSnackBar::Prompt;
    case ToastKind::info:
        break;
    }
    return AppSnackBar::Info;
}

QString SnackBarNotices::text(const QString& key, const Arguments& arguments) {
    AppLocalizations::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    // A counted text with a form per count reads the one its count picks.
    const auto count = arguments.constFind(QStringLiteral("count"));
    if (count != arguments.cend() && !AppLocalizations::keyExists(key)
        && AppLocalizations::keyExists(key + QStringLiteral(".other")))
        return AppLocalizations::trPlural(key, count->toLongLong(), named);
    const QString shown = AppLocalizations::tr(key, {}, named);
    // A toast names its cause: a message its text has no place for (the bare
    // "Error" of a failed start) follows the text.
    const auto message = arguments.constFind(QStringLiteral("message"));
    if (message != arguments.cend() && !message->isEmpty()
        && !AppLocalizations::tr(key).contains(QStringLiteral("{message}")))
        return shown + QStringLiteral(": ") + *message;
    return shown;
}

} // namespace korvel
