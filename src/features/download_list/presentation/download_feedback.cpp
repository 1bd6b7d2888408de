/*
 * Shows the toasts of the list's commands and builds their texts. show asks the host for its bar
 * and answers the generation of the new toast, which a caller keeps and later gives to dismiss;
 * the static methods only turn errors and counts into translated text.
 */
#include "features/download_list/presentation/download_feedback.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/required_port.h"

namespace korvel {

DownloadFeedback::DownloadFeedback(std::shared_ptr<const SnackBarHost> host)
    : m_host(requiredPort(std::move(host), "DownloadFeedback", "SnackBarHost")) {}

int DownloadFeedback::show(const QPointer<QObject>& view, AppSnackBar::Kind kind, const QString& message,
                           const QString& actionLabel, AppSnackBar::Action action,
                           std::optional<std::chrono::milliseconds> duration) const {
    AppSnackBar* bar = m_host->snackBar();
    if (!view || !bar)
        return -1;
    // The generation is read after the bar has taken the toast, so it belongs to this one and not
    // to its predecessor.
    bar->show(kind, message, actionLabel, std::move(action), duration);
    return bar->current().generation;
}

void DownloadFeedback::dismiss(int generation) const {
    AppSnackBar* bar = m_host->snackBar();
    // If toast 4 has since been replaced by 5, dismiss(4) leaves 5 on screen. The -1 of a toast
    // that was not shown is turned away here too.
    if (bar && generation >= 0 && bar->showing() && bar->current().generation == generation)
        bar->dismiss();
}

// A text without a key is already worded and is returned as it stands; otherwise its key is
// translated with its named arguments.
QString DownloadFeedback::text(const UserText& text) {
    if (text.key.isEmpty())
        return text.text;
    AppLocalizations::NamedArgs named;
    for (auto it = text.arguments.cbegin(); it != text.arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    return AppLocalizations::tr(text.key, {}, named);
}

QString DownloadFeedback::errorOr(const DownloadsState& state, const QString& fallbackKey) {
    return state.error ? text(*state.error) : AppLocalizations::tr(fallbackKey);
}

QString DownloadFeedback::partialFailure(int succeeded, int failed) {
    return AppLocalizations::tr(QStringLiteral("batchOps.partialFailure"), {},
                                {{QStringLiteral("succeeded"), QString::number(succeeded)},
                                 {QStringLiteral("failed"), QString::number(failed)}});
}

} // namespace korvel
