/*
 * Builds the window's texts from the localizations under fixed keys, looked up anew on each call,
 * so a map made earlier keeps the language it was built with.
 */
#include "features/playback_state/desktop_pip_protocol.h"

#include "core/l10n/app_localizations.h"

namespace korvel {

QMap<QString, QString> desktopPipLabels() {
    return {{QStringLiteral("backToApp"), AppLocalizations::tr(QStringLiteral("player.pip.backToApp"))},
            {QStringLiteral("openPlayer"), AppLocalizations::tr(QStringLiteral("keyboard.openPlayer"))},
            {QStringLiteral("close"), AppLocalizations::tr(QStringLiteral("common.close"))},
            {QStringLiteral("openFailed"), AppLocalizations::tr(QStringLiteral("player.pip.openFailed"))}};
}

} // namespace korvel
