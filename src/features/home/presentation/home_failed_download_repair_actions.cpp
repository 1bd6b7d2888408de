/*
 * Carries out repairs for failed downloads by starting work on the update watch, the tool manager
 * or the sign-in intake, and shows hints in the snack bar. The repair commands do not wait for a
 * result: their tasks are detached with this object as the context. The watch and the tools are
 * resolved when a repair starts, not at construction.
 */
#include "features/home/presentation/home_failed_download_repair_actions.h"

#include "core/binaries/binary_manager.h"
#include "core/l10n/app_localizations.h"
#include "core/ui/app_snack_bar.h"
#include "core/ui/snack_bar_host.h"
#include "core/update/ytdlp_update_watch.h"
#include "core/utils/async/detach.h"
#include "core/utils/required_port.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

namespace {

// The by-value pointer keeps the watch alive in the coroutine frame until the check ends.
QCoro::Task<> checkExtractor(std::shared_ptr<YtdlpUpdateWatch> watch, bool outdated) {
    auto checking = outdated ? watch->outdated() : watch->blocked();
    co_await std::move(checking);
}

QCoro::Task<> repairDeno(std::shared_ptr<BinaryManager> tools) {
    auto repairing = tools->triggerRepair(BinaryType::deno);
    co_await std::move(repairing);
}

} // namespace

HomeFailedDownloadRepairActions::HomeFailedDownloadRepairActions(
    CurrentValue<YtdlpUpdateWatch> watch, CurrentValue<BinaryManager> tools,
    std::weak_ptr<HomeDownloadController> intake, std::shared_ptr<const SnackBarHost> snackBars)
    : m_watch(std::move(watch))
    , m_tools(std::move(tools))
    , m_intake(std::move(intake))
    , m_snackBars(requiredPort(std::move(snackBars), "HomeFailedDownloadRepairActions", "snack bar host")) {}

void HomeFailedDownloadRepairActions::checkBlockedExtractor() {
    detach(checkExtractor(m_watch(), false), this);
}

void HomeFailedDownloadRepairActions::updateExtractor() {
    detach(checkExtractor(m_watch(), true), this);
}

void HomeFailedDownloadRepairActions::signIn(const QString& url, qint64 id, bool freshSession) {
    // Once the intake is gone, the request is dropped without a message.
    if (const auto intake = m_intake.lock())
        detach(intake->handleAutoLogin(url, id, freshSession), this);
}

bool HomeFailedDownloadRepairActions::retriedAfterSignIn(qint64 id) const {
    const auto intake = m_intake.lock();
    // A missing intake answers false, the same as a download that was not retried.
    return intake && intake->wasRetriedAfterLogin(id);
}

void HomeFailedDownloadRepairActions::repairJsRuntime() {
    detach(repairDeno(m_tools()), this);
}

void HomeFailedDownloadRepairActions::showHint(DownloadErrorCode kind, bool error) {
    // The host may have no bar at the moment; the hint is then dropped, not queued.
    if (AppSnackBar* bar = m_snackBars->snackBar())
        bar->show(error ? AppSnackBar::Error : AppSnackBar::Info,
                  AppLocalizations::tr(DownloadErrorCodeX::hintKey(kind)), {}, {}, std::chrono::seconds(6));
}

} // namespace korvel
