/*
 * Supplies the collaborators of a FollowingWorkspaceState and assembles them in make(). Feeds,
 * counts and selection come from the container's providers, while the desktop and schedule belong
 * to WorkspaceInputs, so a test can inspect them or make writes fail after the workspace exists.
 * The callbacks keep a pointer to WorkspaceInputs, which must therefore outlive the workspaces it
 * makes, as must the FollowingContainer it refers to.
 */
#include "following_workspace_fixture.h"

#include "core/l10n/translation_lookups.h"

namespace korvel::test {

using namespace Qt::StringLiterals;

QCoro::Task<bool> RecordedDesktop::copyText(QString)
{
    co_return true;
}

QCoro::Task<> NoFinder::findSource(QString, QPointer<QObject>)
{
    co_return;
}

QCoro::Task<bool> DeclinedSignIn::signIn(VideoPlatform, QString, bool)
{
    ++asked;
    co_return false;
}

QCoro::Task<> Schedule::setScanSchedule(SubscriptionScanSchedule schedule)
{
    // Thrown before the store is touched, so the saved schedule stays as it was.
    if (failing)
        throw std::runtime_error("database is locked");
    co_await store->setScanSchedule(schedule);
}

// Both required properties must be given when the scene is created. Animations are switched off on
// completion, so the picture does not depend on timing.
const QByteArray kWorkspaceScene = R"(
import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Following
Rectangle {
    id: root
    required property bool dark
    required property QtObject workspace
    color: Theme.roles.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
    FollowingWorkspace { anchors.fill: parent; state: root.workspace }
}
)";

WorkspaceInputs::WorkspaceInputs(FollowingContainer& container)
    : c(container)
{
    // Needed before the schedule is used, because its methods go straight through this pointer.
    schedule->store = c.f.store;
}

std::unique_ptr<FollowingWorkspaceState> WorkspaceInputs::make()
{
    ProviderContainer& k = *c.container;
    FollowingWorkspaceState::Deps deps{
        .notifier = k.readShared(channelSubscriptionNotifierProvider),
        .sources = CurrentValue(k, subscribedChannelsStreamProvider),
        .unreadCounts = CurrentValue(k, subscriptionUnreadCountsProvider),
        .totalUnread = CurrentValue(k, newVideosCountStreamProvider),
        .allFeed = CurrentValue(k, subscriptionFeedProvider),
        .sourceFeed = CurrentFamilyValue(k, subscriptionFeedForChannelProvider),
        .selection = k.readShared(selectedSubscriptionIdProvider),
        .feedLimit = k.readShared(subscriptionFeedLimitProvider),
        .schedule = schedule,
        .desktop = desktop,
        .signIn = std::make_shared<DeclinedSignIn>(),
        .admitFollowingDownload = [this](QString url) -> QCoro::Task<std::optional<qint64>> {
            // A refused address is neither noted in `admitted` nor given a downloads row.
            if (refused.contains(url))
                co_return std::nullopt;
            admitted << url;
            const qint64 id = c.insertDownload(url);
            // Runs when the row exists but the workspace has not yet received its id, which lets a
            // test change things at exactly that moment.
            if (afterAdmission)
                afterAdmission();
            co_return id;
        },
        .tr = l10n::namedTranslationLookup(),
        .counted = l10n::countedTranslationLookup(),
        .relativeTime = [](const QDateTime&) { return u"just now"_s; },
        .dateText = [](const QDateTime& time) { return time.date().toString(Qt::ISODate); },
        .clock = c.f.clock,
        .watchInputs = [this] {
            // Built anew at each call, so a later change of manualMode is seen.
            ActivePresetState presets;
            presets.activePreset.id = u"p1"_s;
            presets.currentConfig.id = u"p1"_s;
            presets.currentConfig.name = u"Everyday"_s;
            presets.useManualMode = manualMode;
            return WatchSettingsInputs{presets, c.f.dir.path(), true};
        },
        .libraryDestinations = false,
    };
    return std::make_unique<FollowingWorkspaceState>(std::move(deps));
}

} // namespace korvel::test
