#include "features/home/presentation/app_update_desktop.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/translation_service.h"

#include <QDesktopServices>

namespace korvel {

bool AppUpdateDesktop::openExternal(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QString AppUpdateDesktop::languageCode() const {
    const auto translations = AppLocalizations::service();
    return translations ? translations->currentLanguage() : QString();
}

} // namespace korvel
