/*
 * Turns the shared update offer and the self-update link's state into what the banner shows:
 * texts, icon, progress and one primary action. The getters work from the current offer and state
 * on each read, and sync() announces a change whenever either source reports one. sync() also does
 * the work due once per version, such as the visibility event, and starts a mandatory download by
 * itself. Presses arrive through pressPrimary(), dismiss() and open(), which act on the link, the
 * offer or the desktop, or ask for the dialog by signal.
 */
#include "features/home/presentation/update_banner_model.h"
#include "core/navigation/update_dialog_requests.h"

#include "core/l10n/app_localizations.h"
#include "core/services/analytics/usage_events.h"
#include "core/services/app_update/update_state.h"
#include "core/theme/app_radius.h"
#include "core/ui/update_dialog_model.h"
#include "core/utils/required_port.h"
#include "features/crash_signals/presentation/update_fix_block_model.h"
#include "features/home/presentation/self_update_link.h"
#include "features/home/presentation/update_desktop.h"
#include "features/home/presentation/update_dialog_binding.h"

#include <QPointer>
#include <cmath>

namespace korvel {
namespace {

// Both names are passed for every key, so a translation may use either; the version is empty
// unless given.
QString translated(const QString& key, const QString& version = {})
{
    return AppLocalizations::tr(key, {},
                                {{QStringLiteral("appName"), AppLocalizations::appName()}, {QStringLiteral("version"), version}});
}

} // namespace

UpdateBannerModel::UpdateBannerModel(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // These five are needed throughout. The update link and the crash signals may be null and are
    // tested where they are used.
    requiredPort(m_services.offer, "UpdateBannerModel", "update offer");
    requiredPort(m_services.events, "UpdateBannerModel", "usage events");
    requiredPort(m_services.desktop, "UpdateBannerModel", "desktop");
    requiredPort(m_services.timers, "UpdateBannerModel", "timer source");
    requiredPort(m_services.dialogRequests, "UpdateBannerModel", "dialog requests");
    m_dialog = std::make_unique<UpdateDialogBinding>(UpdateDialogBinding::Services{
        m_services.offer, m_services.updates, m_services.runningVersion, m_services.website, m_services.desktop});
    connect(m_services.offer.get(), &StateNotifierBase::stateChanged, this, &UpdateBannerModel::sync);
    if (m_services.updates)
        connect(m_services.updates.get(), &SelfUpdateLink::stateChanged, this, &UpdateBannerModel::sync);
    connect(m_services.dialogRequests.get(), &UpdateDialogRequests::requested, this, [this] {
        // A request made elsewhere is passed on only while the dialog has something to show.
        if (m_dialog->available())
            Q_EMIT dialogRequested();
    });
    // The texts are read from the translations on every look: a new language only has to be announced.
    AppLocalizations::followLanguage(this, [this] { Q_EMIT changed(); });
    // An offer that was there before the banner is handled now, without waiting for the next
    // change.
    sync();
}

UpdateBannerModel::~UpdateBannerModel() = default;

std::optional<UpdateCheckResponse> UpdateBannerModel::offer() const
{
    const std::optional<UpdateCheckResponse>& offer = m_services.offer->state();
    // A check result that says no update is available counts as no offer, the same as no result at
    // all.
    if (offer && offer->updateAvailable)
        return offer;
    return std::nullopt;
}

UpdateState UpdateBannerModel::state() const
{
    // Without a link the default state stands in, so the getters need no null test of their own.
    return m_services.updates ? m_services.updates->state() : UpdateState();
}

bool UpdateBannerModel::isMandatory() const
{
    const auto current = offer();
    return current && current->isMandatory;
}

bool UpdateBannerModel::canDownloadInApp() const
{
    const auto current = offer();
    // A missing address and an empty one are treated alike: the update then has to come from the
    // website.
    return current && !current->downloadUrl.value_or(QString()).isEmpty();
}

UpdateBannerModel::Status UpdateBannerModel::status() const
{
    // The cast relies on Status and UpdateStatus giving the same numbers to the same states, so a
    // state added to one has to be added to the other in the same place.
    return static_cast<Status>(state().status);
}

UpdateBannerModel::Status UpdateBannerModel::effectiveStatus() const
{
    const UpdateState current = state();
    // A package that is ready but carries an error from an install attempt is shown as failed.
    // primaryAction() reads the plain status instead, so the button still offers the restart.
    if (current.status == UpdateStatus::readyToInstall && current.error)
        return Failed;
    return static_cast<Status>(current.status);
}

QString UpdateBannerModel::title() const
{
    switch (effectiveStatus()) {
    case Idle: {
        const QString version = offer() ? offer()->latestVersion.value_or(QString()) : QString();
        return translated(isMandatory() ? QStringLiteral("home.requiredUpdate") : QStringLiteral("home.updateAvailable"),
                          version);
    }
    case Downloading:
        return translated(QStringLiteral("autoUpdate.downloading"));
    case WaitingToRetry:
        return translated(QStringLiteral("autoUpdate.waitingToRetry"));
    case Verifying:
        return translated(QStringLiteral("autoUpdate.verifying"));
    case ReadyToInstall:
        return translated(QStringLiteral("autoUpdate.restartRequired"));
    case Installing:
        return translated(QStringLiteral("autoUpdate.installing"));
    case Failed:
        break;
    }
    return translated(QStringLiteral("autoUpdate.failed"));
}

QString UpdateBannerModel::retainedInstallFailureMessage() const
{
    // The wording comes from the dialog's model, so banner and dialog explain the failed install
    // alike. The text is empty unless the package is still ready and the dialog shows it as
    // failed.
    const UpdateDialogModel& dialog = *m_dialog->model();
    if (dialog.status() != UpdateDialogModel::ReadyToInstall || dialog.effectiveStatus() != UpdateDialogModel::Failed)
        return {};
    AppLocalizations::NamedArgs args{{QStringLiteral("appName"), AppLocalizations::appName()}};
    // Held in a local so that begin() and end() belong to the same map.
    const QVariantMap values = dialog.statusMessageArgs();
    for (auto it = values.begin(); it != values.end(); ++it)
        args.append({it.key(), it.value().toString()});
    return AppLocalizations::tr(dialog.statusMessageKey(), {}, args);
}

QString UpdateBannerModel::subtitle() const
{
    const UpdateState current = state();
    // The first match wins: download figures, then a failure hint, then a kept install failure,
    // then the release notes. The figures need a known total, as there is nothing to measure
    // against without one.
    if (current.status == UpdateStatus::downloading && current.totalBytes > 0) {
        // Rounded down, so 0.427 shows 42% and 0.999 shows 99%; 100% appears only once the
        // progress reaches 1.
        const int percent = int(std::floor(current.progress * 100));
        return QString::number(percent) + QStringLiteral("% — ") + formatBytes(current.receivedBytes)
               + QStringLiteral(" / ") + formatBytes(current.totalBytes);
    }
    // The kind is read by property name, so a renamed property would not fail to build; it would
    // quietly yield a default kind and its hint.
    if (current.status == UpdateStatus::failed)
        return translated(UpdateDialogModel::failureHintKey(m_dialog->model()->property("failureKind")
                                                                .value<UpdateDialogModel::FailureKind>()));
    if (const QString retained = retainedInstallFailureMessage(); !retained.isEmpty())
        return retained;
    if (current.status == UpdateStatus::idle && offer()) {
        // The notes are picked for the desktop's language at each read; an offer without notes
        // leaves the line empty.
        const QString language = m_services.desktop->languageCode();
        return offer()->localizedNotesFor(language).value_or(QString());
    }
    return {};
}

int UpdateBannerModel::subtitleLines() const
{
    const UpdateState current = state();
    // The kept install failure gets a second line; all other subtitles have one.
    const bool retained = current.status == UpdateStatus::readyToInstall && current.error;
    return retained ? 2 : 1;
}

QString UpdateBannerModel::iconName() const
{
    switch (effectiveStatus()) {
    case Idle:
        return QStringLiteral("system_update");
    case Downloading:
        return QStringLiteral("downloading");
    case WaitingToRetry:
        return QStringLiteral("schedule");
    case Verifying:
        return QStringLiteral("verified");
    case ReadyToInstall:
        return QStringLiteral("check_circle");
    case Installing:
        return QStringLiteral("install");
    case Failed:
        break;
    }
    return QStringLiteral("error_outline");
}

bool UpdateBannerModel::showsBrandLogo() const
{
    // The logo replaces nothing urgent: it needs a brand that wants it, an optional update and no
    // work or failure in progress.
    return BrandConfig::resolve(m_services.brand).showsLogoOnUpdateBanner() && effectiveStatus() == Idle &&
           !isMandatory();
}

UpdateBannerModel::Action UpdateBannerModel::primaryAction() const
{
    if (!isVisible())
        return Action::none;
    const UpdateState current = state();
    // The plain status decides here, not the effective one. The busy states are named instead of
    // using a default, so the compiler can warn about a state that is not handled.
    switch (current.status) {
    case UpdateStatus::idle:
        return canDownloadInApp() ? Action::updateNow : Action::website;
    case UpdateStatus::readyToInstall:
        return Action::restart;
    case UpdateStatus::failed:
        // Without a package address a retry has nothing to fetch, so the website is offered. A
        // package that failed its integrity check leads to the recovery details instead of a plain
        // retry.
        if (!canDownloadInApp())
            return Action::website;
        return current.failureKind == UpdateFailureKind::integrity ? Action::recoveryDetails : Action::retry;
    case UpdateStatus::downloading:
    case UpdateStatus::waitingToRetry:
    case UpdateStatus::verifying:
    case UpdateStatus::installing:
        break;
    }
    return Action::none;
}

QString UpdateBannerModel::primaryLabel() const
{
    // Label, icon and press all start from primaryAction(), so the button does what it says; an
    // action added there needs a case in each of the three.
    switch (primaryAction()) {
    case Action::updateNow:
        return translated(QStringLiteral("update.updateNow"));
    case Action::website:
        return translated(QStringLiteral("update.downloadUpdate"));
    case Action::restart:
        return translated(QStringLiteral("update.restartToUpdate"));
    case Action::recoveryDetails:
        return translated(QStringLiteral("update.recoveryDetails"));
    case Action::retry:
        return translated(QStringLiteral("update.retry"));
    case Action::none:
        break;
    }
    return {};
}

QString UpdateBannerModel::primaryIcon() const
{
    switch (primaryAction()) {
    case Action::updateNow:
        return QStringLiteral("download");
    case Action::website:
        return QStringLiteral("open_in_new");
    case Action::restart:
        return QStringLiteral("restart");
    case Action::recoveryDetails:
        return QStringLiteral("info");
    case Action::retry:
        return QStringLiteral("refresh");
    case Action::none:
        break;
    }
    return {};
}

bool UpdateBannerModel::canDismiss() const
{
    // A mandatory update cannot be waved away, nor can one that is being installed.
    return isVisible() && !isMandatory() && status() != Installing;
}

bool UpdateBannerModel::showProgress() const
{
    const Status current = status();
    return isVisible() && (current == Downloading || current == Verifying);
}

double UpdateBannerModel::progress() const
{
    // Keeps the bar within its range: a reported 1.02 is drawn as 1.0.
    return std::clamp(state().progress, 0.0, 1.0);
}

double UpdateBannerModel::radius() const
{
    return AppRadius::forBrand(m_services.brand).card;
}

double UpdateBannerModel::actionRadius() const
{
    return AppRadius::forBrand(m_services.brand).button;
}

void UpdateBannerModel::sync()
{
    if (const auto current = offer()) {
        // Only the last version is remembered, and dismissing does not clear it. The same version
        // offered again is therefore not counted twice, while a different one gets a new event and
        // a new fix block.
        if (current->latestVersion != m_trackedVersion) {
            m_trackedVersion = current->latestVersion;
            if (m_services.crashSignals) {
                m_fixBlock = std::make_unique<UpdateFixBlockModel>(m_services.crashSignals, m_services.runningVersion,
                                                                   m_trackedVersion);
                Q_EMIT fixBlockChanged();
            }
            // The values are copied into the deferred call, so the event describes this offer even
            // if it changes before the call runs.
            const QVariantMap properties{{QStringLiteral("version"), m_trackedVersion.value_or(QString())},
                                         {QStringLiteral("is_mandatory"), current->isMandatory}};
            afterFrame([this, properties] { track(QStringLiteral("update_banner_visible"), properties); });
        }
        if (current->isMandatory && state().status == UpdateStatus::idle && !m_mandatoryDownloadStarted
            && canDownloadInApp()) {
            // Set before the download is deferred, because sync() can run again while the status
            // is still idle and would otherwise queue a second one.
            m_mandatoryDownloadStarted = true;
            // startDownload() looks the offer up again, so one withdrawn in the meantime starts
            // nothing.
            afterFrame([this] { startDownload(QStringLiteral("mandatory_auto")); });
        }
    }
    Q_EMIT changed();
}

void UpdateBannerModel::afterFrame(std::function<void()> work)
{
    // The handles cancel their callbacks when the banner goes first.
    m_deferred.push_back(m_services.timers->singleShot(Microseconds(0), std::move(work)));
}

void UpdateBannerModel::startDownload(const QString& source)
{
    const auto current = offer();
    if (!current || !m_services.updates)
        return;
    const QString url = current->downloadUrl.value_or(QString());
    if (url.isEmpty())
        return;
    // A missing checksum or version is sent as an empty string, while an unknown size stays
    // without a value. The source tells what started the download: the banner's button or the
    // mandatory update itself.
    m_services.updates->downloadUpdate({url, current->checksum.value_or(QString()),
                                        current->latestVersion.value_or(QString()), current->fileSize, source});
}

void UpdateBannerModel::openWebsite()
{
    try {
        m_services.desktop->openExternal(m_services.website);
    } catch (...) {
    }
}

void UpdateBannerModel::track(const QString& name, const QVariantMap& properties)
{
    // A failing event must not stop the caller: dismiss() tracks first and clears the offer
    // afterwards, so an exception let through would leave the banner standing.
    try {
        m_services.events->track(name, properties);
    } catch (...) {
    }
}

void UpdateBannerModel::pressPrimary()
{
    // Worked out again at the press, so a state that changed since the button was drawn decides
    // what happens.
    const Action action = primaryAction();
    // Restart and retry use the link directly below. Updating needs no test here, since
    // startDownload() makes its own.
    if (!m_services.updates && (action == Action::restart || action == Action::retry))
        return;
    switch (action) {
    case Action::updateNow:
        startDownload(QStringLiteral("banner_click"));
        break;
    case Action::website:
        openWebsite();
        break;
    case Action::restart:
        m_services.updates->installAndRestart();
        break;
    case Action::recoveryDetails:
        Q_EMIT dialogRequested();
        break;
    case Action::retry:
        // The failed state is cleared before the new download is asked for. The mandatory flag is
        // still set during the reset, so a sync() it triggers does not queue an automatic download
        // beside this one.
        m_services.updates->reset();
        m_mandatoryDownloadStarted = false;
        startDownload(QStringLiteral("banner_click"));
        break;
    case Action::none:
        break;
    }
}

void UpdateBannerModel::dismiss()
{
    if (!canDismiss())
        return;
    // Copied before the offer is cleared, as the event still needs its version.
    const auto current = offer();
    track(QStringLiteral("update_banner_dismissed"),
          {{QStringLiteral("version"), current ? current->latestVersion.value_or(QString()) : QString()}});
    // This clears the shared offer itself, not just the banner's view of it, so everything else
    // that reads the offer loses it too.
    m_services.offer->set(std::nullopt);
}

void UpdateBannerModel::open()
{
    if (isClickable())
        Q_EMIT dialogRequested();
}

} // namespace korvel
