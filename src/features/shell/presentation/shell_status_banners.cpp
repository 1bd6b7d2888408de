/*
 * Builds the shell's status banners from the injected sources and runs the repair of missing
 * tools. Each refresh makes the whole list anew and hands it to the model, so nothing is patched
 * in place. `m_repairing` ties the two together: it turns the missing-tools banner from an offer
 * into a progress text and keeps a second repair out. A repair sets the flag, installs, has the
 * tool facts read again, clears the flag and then shows its result.
 */
#include "features/shell/presentation/shell_status_banners.h"

#include "core/errors/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

namespace {
// What a repair run told: whether it failed, and the tools it named as failed last.
struct RepairOutcome {
    bool failed = false;
    // Replaced, not extended, by each report that names skipped tools.
    QList<BinaryType> failedTools;
};

// The sink shares ownership of the outcome, so it can write to it for as long as the sink exists.
// A failure sticks: an error followed by a report without one still leaves `failed` true. Skipped
// optional tools count as a failure even when the install doesn't throw.
SetupProgressSink recordingInto(std::shared_ptr<RepairOutcome> outcome)
{
    return [outcome](const BinaryManagerProgress& progress) {
        outcome->failed = outcome->failed || progress.status == BinaryManagerStatus::error ||
                          !progress.skippedOptional.isEmpty();
        if (!progress.skippedOptional.isEmpty())
            outcome->failedTools = progress.skippedOptional;
    };
}
} // namespace

QString toolNames(const QList<BinaryType>& tools)
{
    QStringList names;
    for (const BinaryType tool : tools)
        names << displayName(tool);
    return names.join(QStringLiteral(", "));
}

ShellStatusBanners::ShellStatusBanners(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources))
{
    // The repair calls this one without testing it, after the install has already run.
    if (!m_sources.refreshTools)
        throw std::invalid_argument("ShellStatusBanners needs its refreshTools");
    // The banners keep the texts they were built with: a new language builds them again.
    AppLocalizations::followLanguage(this, [this] { refresh(); });
    refresh();
}

void ShellStatusBanners::refresh()
{
    m_model.setBanners(banners());
}

std::vector<AppGlobalBanner> ShellStatusBanners::banners() const
{
    std::vector<AppGlobalBanner> banners;
    // None means not known yet and an empty list means nothing is missing; neither shows a banner.
    const std::optional<QList<BinaryType>> missing = m_sources.missingTools ? m_sources.missingTools() : std::nullopt;
    if (missing && !missing->isEmpty()) {
        const QString names = toolNames(*missing);
        AppGlobalBanner banner;
        banner.id = QStringLiteral("missing-binaries");
        banner.icon = QStringLiteral("warning");
        banner.tone = AppGlobalBannerTone::Error;
        banner.priority = AppGlobalBannerPriority::Blocking;
        if (m_repairing) {
            banner.message = AppLocalizations::tr(QStringLiteral("settingsBinaryComponents.repairingBinary"), {},
                                                  {{QStringLiteral("name"), names}});
        } else {
            banner.message = AppLocalizations::tr(QStringLiteral("binary.missing"), {names});
            banner.actionLabel = AppLocalizations::tr(QStringLiteral("binary.repairAction"));
            // The action needs a non-const owner, as the repair changes state. It tests the
            // lifetime before touching the raw pointer, and carries its own copy of the tools so
            // that the notice names those the banner showed.
            ShellStatusBanners* owner = const_cast<ShellStatusBanners*>(this);
            const QList<BinaryType> tools = *missing;
            banner.onAction = [owner, life = Lifetime(this), tools] {
                if (life)
                    detach(owner->repairMissingTools(tools), owner);
            };
        }
        banners.push_back(std::move(banner));
    }
    // An unknown state is an empty optional, which doesn't equal false, so only a known offline
    // state shows the banner.
    if (m_sources.online && m_sources.online() == false) {
        AppGlobalBanner banner;
        banner.id = QStringLiteral("offline");
        banner.icon = QStringLiteral("wifi_off");
        banner.message = AppLocalizations::tr(QStringLiteral("offline.banner"));
        banner.tone = AppGlobalBannerTone::Warning;
        banner.priority = AppGlobalBannerPriority::Connectivity;
        banners.push_back(std::move(banner));
    }
    return banners;
}

QCoro::Task<> ShellStatusBanners::repairMissingTools(QList<BinaryType> tools)
{
    if (m_repairing)
        co_return;
    m_repairing = true;
    refresh();
    // The banners may be destroyed during the await. Until `life` has been tested below, the code
    // therefore uses only these locals and no members.
    const Lifetime life(this);
    const Sources sources = m_sources;
    const auto outcome = std::make_shared<RepairOutcome>();
    try {
        // If this source is unset, the call throws std::bad_function_call, which the catch below
        // turns into a failed repair.
        auto installing = sources.downloadAllMissing(recordingInto(outcome));
        co_await std::move(installing);
        // Done before the lifetime test, so the skips are lifted even when the banners are gone by
        // now.
        if (!outcome->failedTools.isEmpty() && sources.clearOptionalSkipMarks)
            sources.clearOptionalSkipMarks(outcome->failedTools);
    } catch (...) {
        appLogger().warning(QStringLiteral("Missing-tools repair failed: ") + errorText(std::current_exception()));
        outcome->failed = true;
    }
    const bool failed = outcome->failed;
    if (!life)
        co_return;
    // The reread is requested before the flag falls, so the rebuilt banners don't go by facts from
    // before the repair was reported.
    sources.refreshTools->refresh();
    m_repairing = false;
    refresh();
    const QString names = toolNames(tools);
    if (failed)
        toast(AppSnackBar::Error, AppLocalizations::tr(QStringLiteral("settingsBinaryComponents.binaryRepairFailed"), {},
                                                       {{QStringLiteral("name"), names}}));
    else
        toast(AppSnackBar::Success, AppLocalizations::tr(QStringLiteral("settingsBinaryComponents.binaryRepaired"), {},
                                                         {{QStringLiteral("name"), names}}));
}

void ShellStatusBanners::toast(AppSnackBar::Kind kind, const QString& message) const
{
    // Without a host, or while the host has no bar, the message is dropped.
    if (AppSnackBar* bar = m_sources.snackBars ? m_sources.snackBars->snackBar() : nullptr)
        bar->show(kind, message);
}

} // namespace korvel
