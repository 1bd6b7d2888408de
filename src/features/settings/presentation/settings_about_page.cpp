/*
 * Builds the list of links once from the brand and runs the manual update check. checkForUpdates()
 * starts check() unless one is running; check() raises the checking flag, awaits the outcome and
 * ends in the update dialog or a notice. open() turns a link's text back into a QUrl for the
 * desktop opener.
 */
#include "features/settings/presentation/settings_about_page.h"

#include "core/config/brand_config.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/update/app_update_check_coordinator.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <stdexcept>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
SettingsAboutLink link(const QString& key, const QString& icon, const QString& titleKey, const QUrl& url)
{
    return SettingsAboutLink{key, icon, titleKey, url.toString()};
}
} // namespace

SettingsAboutPage::SettingsAboutPage(const BrandConfig& brand, QString productName, QString identity,
                                     SettingsAboutPorts ports, QObject* parent)
    : QObject(parent)
    , m_productName(std::move(productName))
    , m_identity(std::move(identity))
    , m_ports(std::move(ports))
{
    // An empty std::function would throw only when called, so a missing port is refused here.
    if (!m_ports.checkForUpdates || !m_ports.showUpdateDialog || !m_ports.openUrl)
        throw std::invalid_argument("SettingsAboutPage needs the update check, its dialog and the opener");
    m_links.append(link(u"settings_legal_terms"_s, u"description"_s, u"settings.aboutTerms"_s, brand.termsOfServiceUri()));
    m_links.append(link(u"settings_legal_privacy"_s, u"shield"_s, u"settings.aboutPrivacy"_s, brand.privacyPolicyUri()));
    if (const std::optional<QUrl> copyright = brand.copyrightPolicyUri())
        m_links.append(link(u"settings_legal_copyright"_s, u"copyright"_s, u"settings.aboutCopyright"_s, *copyright));
    m_links.append(link(u"settings_contact"_s, u"email"_s, u"settings.aboutContact"_s, brand.contactUri()));
}

// The desktop answers only whether it took the link; a refusal is logged.
void SettingsAboutPage::open(const QString& url) const
{
    const QUrl target(url);
    // The log names only the scheme, not the address.
    if (!m_ports.openUrl(target))
        appLogger().warning(u"Could not open "_s + target.scheme() + u" destination: the desktop refused it"_s);
}

void SettingsAboutPage::checkForUpdates()
{
    // check() itself does not look at the flag, so this test keeps a second press from starting
    // another check.
    if (!m_checking)
        detach(check(), this);
}

QCoro::Task<> SettingsAboutPage::check()
{
    const Lifetime life(this);
    // The copy keeps the callables alive in the coroutine even if the page is destroyed during the
    // wait.
    const SettingsAboutPorts ports = m_ports;
    m_checking = true;
    Q_EMIT checkingChanged();
    // An exception leaves this value in place, so a throw and a reported failure give the same
    // notice.
    AppUpdateCheckOutcome outcome = AppUpdateCheckOutcome::failed;
    try {
        auto checking = ports.checkForUpdates();
        outcome = co_await std::move(checking);
    } catch (const std::exception& error) {
        appLogger().warning(u"Manual update check failed: "_s + QString::fromUtf8(error.what()));
    }
    if (!life)
        co_return;
    m_checking = false;
    Q_EMIT checkingChanged();
    switch (outcome) {
    case AppUpdateCheckOutcome::updateAvailable: ports.showUpdateDialog(); break;
    case AppUpdateCheckOutcome::upToDate: Q_EMIT notice(false, AppLocalizations::tr(u"settings.aboutUpToDate"_s)); break;
    case AppUpdateCheckOutcome::failed: Q_EMIT notice(true, AppLocalizations::tr(u"home.updateCheckFailed"_s)); break;
    }
}

} // namespace korvel
