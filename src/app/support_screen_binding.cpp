/*
 * Builds the support screen out of the application's providers and carries out what the screen
 * asks for. createSupportScreen gathers two observing sources, one for failed downloads and one
 * for stored cookies, and a single actions object that the screen shares with its ticket page. The
 * sources turn provider changes into their own changed signal; the actions work the other way,
 * from the screen to downloads, navigation, dialogs and toasts. A mail to support carries a report
 * put together at that moment from the settings, the tool states and the download list.
 */
#include "app/support_screen_binding.h"

#include "core/binaries/tool_availability_providers.h"
#include "core/config/app_constants.h"
#include "core/services/web_view/web_view_providers.h"
#include "core/config/brand_config.h"
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/providers/app/app_providers.h"
#include "core/network/state_cell.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/domain/settings_state.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/settings_section.h"
#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/failed_download_rows.h"
#include "features/support/domain/support_providers.h"
#include "features/support/domain/support_report.h"
#include "features/support/domain/support_screen_ports.h"
#include "features/support/presentation/contact_support_dialog.h"
#include "features/support/presentation/create_ticket_dialog.h"
#include "features/support/presentation/support_screen_host.h"

#include <QLocale>
#include <QQuickWindow>

namespace korvel {

namespace {

// The failed rows of the downloads state; a progress tick of another row changes nothing.
class DownloadsFailureSource final : public SupportDownloadsSource {
public:
    explicit DownloadsFailureSource(std::shared_ptr<DownloadsNotifier> downloads)
        : m_downloads(std::move(downloads))
    {
        // Fills the rows before the signal is connected, so failedDownloads() has an answer right
        // after construction without waiting for a state change.
        read();
        connect(m_downloads.get(), &StateNotifierBase::stateChanged, this, [this] {
            if (read())
                Q_EMIT changed();
        });
    }
    QList<DownloadEntity> failedDownloads() const override { return m_failed.failed().toList(); }

private:
    // The result decides whether changed is emitted. List, revision, changed ids and failed count
    // come from one state reference, so they describe the same moment.
    bool read()
    {
        const DownloadsState& state = m_downloads->state();
        return m_failed.read(state.downloads, state.downloadsRevision, state.changedDownloadIds,
                             state.statusCounts().count(DownloadStatus::failed));
    }

    std::shared_ptr<DownloadsNotifier> m_downloads;
    FailedDownloadRows m_failed;
};

// The platforms of the stored site cookies; changes when the list is read anew or finishes loading.
class StoredCookiesSource final : public SupportCookiesSource {
public:
    // The stored cookies are read when a card first asks, not at start-up:
    // reading them reaches the web view's profile before the browser does.
    explicit StoredCookiesSource(ProviderContainer& container)
        : m_cookies(container, allPlatformCookiesProvider)
    {
        // Read again once the drop is over, not inside it.
        m_listening = m_cookies.listen([this] {
            // The queued call is bound to this object, so Qt drops it if the source is destroyed
            // before delivery. follow() runs ahead of the signal, so a load that has just begun is
            // already watched when receivers ask again.
            QMetaObject::invokeMethod(this, [this] {
                follow();
                Q_EMIT changed();
            }, Qt::QueuedConnection);
        });
    }
    // The listener captures this, so it has to be taken off before the object goes.
    ~StoredCookiesSource() override { m_cookies.unlisten(m_listening); }

    bool hasCookiesFor(const QString& platform) const override
    {
        // While the list loads, no site counts as known.
        follow();
        const std::optional<QList<PlatformCookie>>& cookies = m_cookies()->value();
        if (!cookies)
            return false;
        // Whole names are compared without regard to case: "Example" matches "example", but
        // "example.org" does not.
        return std::any_of(cookies->begin(), cookies->end(), [&](const PlatformCookie& cookie) {
            return cookie.platform.compare(platform, Qt::CaseInsensitive) == 0;
        });
    }

private:
    // Forwards the end of a running load as changed. It is called from the const query as well as
    // from the listener, so it may run many times during one load; the unique connection keeps
    // that to one signal. Qt supports this check for member function pointers but not for lambdas,
    // which is why the signal itself is the target.
    void follow() const
    {
        // The named pointer keeps the value alive through both the loading check and the connect.
        const std::shared_ptr<AsyncValue<QList<PlatformCookie>>> value = m_cookies();
        if (value->isLoading())
            connect(&value->settled(), &FlightSignal::done, this, &SupportCookiesSource::changed, Qt::UniqueConnection);
    }

    CurrentValue<AsyncValue<QList<PlatformCookie>>> m_cookies;
    int m_listening = 0;
};

// Finds a section by its exact toString() text. A missing name and an unknown one both give
// nullopt, and a section left out of the list below can't be reached by name.
std::optional<SettingsSection> sectionNamed(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    for (const SettingsSection section : {SettingsSection::general, SettingsSection::downloads, SettingsSection::files,
                                          SettingsSection::player, SettingsSection::browser, SettingsSection::advanced})
        if (toString(section) == *name)
            return section;
    return std::nullopt;
}

// newTicket hands out shared_from_this(), so an instance must be owned by a shared_ptr before that
// call, as createSupportScreen does with make_shared.
class ShellSupportActions final : public SupportScreenActions,
                                  public std::enable_shared_from_this<ShellSupportActions> {
public:
    ShellSupportActions(ProviderContainer& container, std::shared_ptr<DownloadCommands> commands,
                        std::shared_ptr<const SnackBarHost> toasts, std::function<QQuickWindow*()> window)
        : m_commands(std::move(commands))
        , m_desk(container.readShared(supportTicketDeskProvider))
        , m_navigation(container.readShared(navigationProvider))
        , m_section(container, settingsInitialSectionProvider)
        , m_settings(container, settingsProvider)
        , m_downloads(container.readShared(downloadsNotifierProvider))
        , m_available(container, binaryAvailableProvider)
        , m_version(container, binaryVersionProvider)
        , m_mail(contactSupportParts(container.readShared(clipboardServiceProvider),
                                     LinuxDesktopFiles::forSession(container.readShared(timerSourceProvider)), toasts))
        , m_toasts(std::move(toasts))
        , m_window(std::move(window))
    {
        // The body runs after the whole initializer list, so null toasts fail earlier, in
        // contactSupportParts.
        if (!m_commands)
            throw std::invalid_argument("the support screen needs the download commands");
    }

    QCoro::Task<bool> retry(View view, qint64 id) override
    {
        // The copy lives in the coroutine frame and keeps the commands alive until the retry ends,
        // even if this object is released meanwhile.
        const std::shared_ptr<DownloadCommands> commands = m_commands;
        co_return co_await commands->retry(view, id);
    }
    QCoro::Task<> openInBrowser(View view, DownloadEntity download) override
    {
        const std::shared_ptr<DownloadCommands> commands = m_commands;
        co_await commands->openInBrowser(view, std::move(download), false);
    }
    void openSettings(std::optional<QString> section) override
    {
        // The section is requested before the tab changes. With no name or an unknown one the
        // settings still open, and the section request is left untouched.
        if (const auto chosen = sectionNamed(section))
            m_section()->request(chosen);
        m_navigation->navigateToTab(Destination::settings);
    }
    void openAssistant() override { m_navigation->navigateToTab(Destination::assistant); }
    QCoro::Task<> writeToUs(View) override
    {
        // The report and the window are taken before the first suspension, so the mail shows the
        // state at the time of the call.
        auto showing = ContactSupportDialog::show(m_window(), currentReport(), m_mail);
        co_await std::move(showing);
    }
    void showInfo(const QString& message) override
    {
        // There may be no bar at the moment; the message is then dropped, not kept for later.
        if (AppSnackBar* bar = m_toasts->snackBar())
            bar->info(message);
    }
    void showError(const QString& message) override
    {
        if (AppSnackBar* bar = m_toasts->snackBar())
            bar->error(message);
    }
    QCoro::Task<bool> newTicket(View, QString subject, QString message, QString category) override
    {
        auto showing = CreateTicketDialog::show(m_window(), m_desk, shared_from_this(),
                                                {std::move(subject), std::move(message), std::move(category)});
        co_return co_await std::move(showing);
    }

private:
    // The installation with its tools and its most recent failures, as they are now.
    SupportReport currentReport() const
    {
        SupportReport report = installationReport(m_settings()->state());
        for (const BinaryType type : {BinaryType::ytDlp, BinaryType::ffmpeg, BinaryType::deno})
            report.tools.append({binaryId(type), toolStatus(type)});
        // The state's rows are copied into a QList for reportedFailures, which picks the ones that
        // go into the report.
        QList<DownloadEntity> downloads;
        for (const DownloadEntity& download : m_downloads->state().downloads)
            downloads.append(download);
        for (const DownloadEntity& download : SupportReport::reportedFailures(downloads))
            report.recentFailures.append(SupportReport::describeFailure(download));
        return report;
    }
    // Availability comes first, version second. No availability value gives "checking" and false
    // gives "MISSING"; an available tool shows its trimmed version, so " 7.1 " becomes "7.1",
    // while a blank or absent version gives "installed".
    QString toolStatus(BinaryType type) const
    {
        const std::optional<bool>& available = m_available(type)()->value();
        if (!available)
            return QStringLiteral("checking");
        if (!*available)
            return QStringLiteral("MISSING");
        // Two layers can be empty: the outer one when the provider has no value, the inner one
        // when that value holds no version. Both must be set before the text is read.
        const std::optional<std::optional<QString>>& version = m_version(type)()->value();
        const QString text = version && *version ? (*version)->trimmed() : QString();
        return text.isEmpty() ? QStringLiteral("installed") : text;
    }

    std::shared_ptr<DownloadCommands> m_commands;
    std::shared_ptr<SupportTicketDesk> m_desk;
    std::shared_ptr<NavigationNotifier> m_navigation;
    CurrentValue<SettingsSectionRequest> m_section;
    CurrentValue<SettingsNotifier> m_settings;
    std::shared_ptr<DownloadsNotifier> m_downloads;
    CurrentFamilyValue<AsyncValue<bool>, BinaryType> m_available;
    CurrentFamilyValue<AsyncValue<std::optional<QString>>, BinaryType> m_version;
    // Must stay declared before m_toasts: members are initialized in declaration order, and this
    // one copies the toasts pointer that m_toasts then moves from. Swapped, contactSupportParts
    // would get null and throw.
    ContactSupportModel::Parts m_mail;
    std::shared_ptr<const SnackBarHost> m_toasts;
    // Called anew for every dialog, so the window is looked up when it is needed.
    std::function<QQuickWindow*()> m_window;
};

} // namespace

ContactSupportModel::Parts contactSupportParts(std::shared_ptr<ClipboardService> clipboard,
                                               std::shared_ptr<DesktopFiles> desktop,
                                               std::shared_ptr<const SnackBarHost> toasts)
{
    // Checked here because the callbacks below dereference the host only later, when a toast is
    // due.
    if (!toasts)
        throw std::invalid_argument("the mail to support needs its toasts");
    ContactSupportModel::Parts parts{BrandConfig::current().supportEmail(), std::move(clipboard), std::move(desktop)};
    // Both callbacks hold their own share of the host, so it lives as long as the parts or any
    // copy of them.
    parts.success = [toasts](const QString& message) {
        if (AppSnackBar* bar = toasts->snackBar())
            bar->success(message);
    };
    parts.info = [toasts](const QString& message, std::chrono::milliseconds shown) {
        if (AppSnackBar* bar = toasts->snackBar())
            bar->show(AppSnackBar::Info, message, {}, {}, shown);
    };
    return parts;
}

SupportReport installationReport(const SettingsState& settings)
{
    SupportReport report;
    report.appVersion = AppConstants::version();
    report.operatingSystem = supportOperatingSystem();
    report.language = supportLanguage(QLocale());
    report.engine = toString(settings.downloadEngine);
    report.parallelDownloads = settings.maxConcurrentDownloads;
    // Only whether a proxy is set goes into the report, not its address. An empty URL with an
    // empty list gives false; no URL but one list entry gives true.
    report.proxy = (settings.proxyUrl && !settings.proxyUrl->isEmpty()) || !settings.proxyList.isEmpty();
    return report;
}

SupportScreenHost* createSupportScreen(ProviderContainer& container, std::shared_ptr<DownloadCommands> commands,
                                       std::shared_ptr<const SnackBarHost> toasts, std::function<QQuickWindow*()> window,
                                       QObject* parent)
{
    SupportScreenModel::Parts parts;
    parts.downloads = std::make_shared<DownloadsFailureSource>(container.readShared(downloadsNotifierProvider));
    parts.dismissed = container.readShared(dismissedFailuresProvider);
    parts.diagnostics = container.readShared(errorDiagnosticsProvider);
    // One instance serves the screen and the ticket page, so it is copied into both sets of parts.
    // The commands, toasts and window are moved from here and must not be used further down.
    auto actions = std::make_shared<ShellSupportActions>(container, std::move(commands), std::move(toasts), std::move(window));
    parts.actions = actions;
    parts.faqFocus = container.readShared(supportFaqFocusProvider);
    parts.cookies = std::make_shared<StoredCookiesSource>(container);
    parts.brand = BrandConfig::current().brand();
    TicketPageParts tickets{container.readShared(supportTicketDeskProvider), actions, container.readShared(clockProvider),
                            container.readShared(timerSourceProvider)};
    return new SupportScreenHost(std::move(parts), std::move(tickets), parent);
}

} // namespace korvel
