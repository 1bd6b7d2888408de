/*
 * Maps an installation state to everything the launcher page draws for it. launcherStatusFor()
 * picks title, tone, icon, bar and buttons by phase, using small builders for the buttons and
 * launcherErrorTitleKey() for the title of a failure. The functions depend on their arguments
 * alone, so equal states give equal results. The action names built here are the strings
 * KorvelBrowserLauncher::press() compares against, so the two must change together.
 */
#include "features/browser/presentation/launcher/launcher_status.h"

#include <QStringList>

namespace korvel::browser {

namespace {

using Phase = KorvelBrowserInstallPhase;

const LauncherAction& installAction() {
    static const LauncherAction action{QStringLiteral("install"), QStringLiteral("browser.launcher.install"),
                                       QStringLiteral("download"), QStringLiteral("filled"),
                                       QStringLiteral("korvelBrowserInstallButton")};
    return action;
}

const LauncherAction& cancelAction() {
    static const LauncherAction action{QStringLiteral("cancel"), QStringLiteral("common.cancel"),
                                       QStringLiteral("close"), QStringLiteral("text"),
                                       QStringLiteral("korvelBrowserCancelButton")};
    return action;
}

// Takes its style from the caller because opening is the main button when the browser is ready,
// but stands beside a filled one when an update or retry is offered.
LauncherAction openAction(const QString& style) {
    return {QStringLiteral("open"), QStringLiteral("browser.launcher.open"), QStringLiteral("open_in_new"), style,
            QStringLiteral("korvelBrowserOpenButton")};
}

const LauncherAction& updateAction() {
    static const LauncherAction action{QStringLiteral("update"), QStringLiteral("browser.launcher.update"),
                                       QStringLiteral("system_update"), QStringLiteral("filled"),
                                       QStringLiteral("korvelBrowserUpdateButton")};
    return action;
}

LauncherAction retryAction(const QString& style) {
    return {QStringLiteral("retry"), QStringLiteral("common.retry"), QStringLiteral("refresh"), style,
            QStringLiteral("korvelBrowserRetryButton")};
}

// None for a missing, blank or development version.
std::optional<QString> versionLine(const std::optional<QString>& version) {
    // The version is optional, so it has to be tested before it is dereferenced. A version such as
    // " 1.2 " passes and comes back as "1.2".
    if (!version || version->trimmed().isEmpty() || *version == QLatin1String("development"))
        return std::nullopt;
    return version->trimmed();
}

} // namespace

// Codes fall into three groups: a missing or invalid configuration, a failed integrity or
// publisher check, and the rest. For example, "browser_archive_sha256_mismatch" gives the security
// title, while a code in neither list gives the general install failure. A new code therefore
// reads as a plain failed install until it is added to a list.
QString launcherErrorTitleKey(const std::optional<QString>& code) {
    static const QStringList unavailable{
        QStringLiteral("browser_manifest_not_configured"), QStringLiteral("browser_update_key_not_configured"),
        QStringLiteral("browser_update_key_invalid"), QStringLiteral("browser_publisher_not_configured"),
        QStringLiteral("publisher_not_configured")};
    static const QStringList security{QStringLiteral("browser_manifest_envelope_invalid"),
                                      QStringLiteral("browser_manifest_payload_invalid"),
                                      QStringLiteral("browser_manifest_signature_invalid"),
                                      QStringLiteral("browser_archive_sha256_mismatch"),
                                      QStringLiteral("browser_inventory_missing"),
                                      QStringLiteral("browser_inventory_invalid"),
                                      QStringLiteral("browser_inventory_file_set_mismatch"),
                                      QStringLiteral("browser_inventory_file_mismatch"),
                                      QStringLiteral("browser_download_origin_invalid"),
                                      QStringLiteral("browser_authenticode_untrusted"),
                                      QStringLiteral("authenticode_untrusted"),
                                      QStringLiteral("authenticode_publisher_missing"),
                                      QStringLiteral("authenticode_publisher_mismatch")};
    if (code && unavailable.contains(*code))
        return QStringLiteral("browser.launcher.unavailable");
    if (code && security.contains(*code))
        return QStringLiteral("browser.launcher.securityFailed");
    return QStringLiteral("browser.launcher.installFailed");
}

// Each case sets only what differs from the defaults of LauncherStatus: accent tone, no icon, no
// bar, no counts and no buttons.
LauncherStatus launcherStatusFor(const KorvelBrowserInstallState& state) {
    LauncherStatus status;
    switch (state.phase) {
    case Phase::checking:
        status.titleKey = QStringLiteral("browser.launcher.checking");
        // The spinning circle takes the icon's place, so the icon stays empty, and no button is
        // offered until the check has ended.
        status.spinning = true;
        break;
    case Phase::notInstalled:
        status.titleKey = QStringLiteral("browser.launcher.notInstalled");
        status.tone = LauncherTone::secondary;
        status.icon = QStringLiteral("download");
        status.actions = {installAction()};
        break;
    case Phase::downloading:
        status.titleKey = QStringLiteral("browser.launcher.downloading");
        status.icon = QStringLiteral("sync");
        // Without a known total there is no fraction to draw, so a total of 0 gives the moving bar
        // and a total of 1 or more the measured one.
        status.bar = state.totalBytes >= 1 ? LauncherBar::determinate : LauncherBar::indeterminate;
        status.counts = true;
        status.actions = {cancelAction()};
        break;
    case Phase::installing:
        status.titleKey = QStringLiteral("browser.launcher.installing");
        status.icon = QStringLiteral("sync");
        // This phase shows no byte counts, and its bar moves without measuring, whatever totals
        // the state still holds.
        status.bar = LauncherBar::indeterminate;
        status.actions = {cancelAction()};
        break;
    case Phase::ready:
        status.titleKey = QStringLiteral("browser.launcher.ready");
        status.version = versionLine(state.version);
        status.tone = LauncherTone::success;
        status.icon = QStringLiteral("check_circle");
        status.actions = {openAction(QStringLiteral("filled"))};
        break;
    case Phase::updateAvailable:
        status.titleKey = QStringLiteral("browser.launcher.updateAvailable");
        // Shows the version on offer, not the installed one. A blank value becomes none, so no
        // empty version line is passed on.
        status.version = state.availableVersion && !state.availableVersion->trimmed().isEmpty()
                             ? std::optional<QString>(state.availableVersion->trimmed())
                             : std::nullopt;
        status.tone = LauncherTone::warning;
        status.icon = QStringLiteral("system_update");
        // The installed browser can still be opened, but the filled style puts the update first.
        status.actions = {openAction(QStringLiteral("outlined")), updateAction()};
        break;
    case Phase::error:
        status.titleKey = launcherErrorTitleKey(state.errorCode);
        status.tone = LauncherTone::error;
        status.icon = QStringLiteral("error_outline");
        // A known executable means there is still something to open, so opening is offered beside
        // a filled retry. Without one, retry stands alone and outlined.
        if (state.executablePath)
            status.actions = {openAction(QStringLiteral("outlined")), retryAction(QStringLiteral("filled"))};
        else
            status.actions = {retryAction(QStringLiteral("outlined"))};
        break;
    // No buttons are set, as there is nothing to press in this phase.
    case Phase::unsupported:
        status.titleKey = QStringLiteral("browser.launcher.unsupported");
        status.tone = LauncherTone::secondary;
        status.icon = QStringLiteral("info_outline");
        break;
    }
    return status;
}

QString launcherByteCount(qint64 bytes) {
    // Zero and negative counts share one text without a decimal; a count of 1 already gives "0.0
    // MB".
    if (bytes < 1)
        return QStringLiteral("0 MB");
    const double megabytes = double(bytes) / 1048576.0;
    // Units are binary: 1572864 bytes are 1.5 MB, and 1610612736 bytes are 1536 MB, shown as "1.5
    // GB".
    if (megabytes >= 1024)
        return QString::number(megabytes / 1024, 'f', 1) + QStringLiteral(" GB");
    return QString::number(megabytes, 'f', 1) + QStringLiteral(" MB");
}

} // namespace korvel::browser
