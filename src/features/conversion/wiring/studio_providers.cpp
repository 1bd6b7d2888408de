/*
 * Wires the studio's launch path and its output settings. A launch leaves its request in the
 * mailbox and then switches to the converter tab; the launcher and whoever reads the mailbox meet
 * only through that shared object, so both must get it from the same provider.
 */
#include "features/conversion/presentation/studio_launch.h"
#include "features/conversion/presentation/studio_output_dir.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"

#include <QStandardPaths>

namespace korvel {

const Provider<StudioLaunchMailbox> studioLaunchRequestProvider(
    QStringLiteral("studioLaunchRequestProvider"), [](ProviderRef&) { return std::make_shared<StudioLaunchMailbox>(); });

const Provider<StudioOutputNameNotifier> studioOutputNameProvider(
    QStringLiteral("studioOutputNameProvider"), [](ProviderRef&) { return std::make_shared<StudioOutputNameNotifier>(); });

namespace {

class NavigatingStudioLauncher final : public StudioLauncher {
public:
    NavigatingStudioLauncher(std::shared_ptr<StudioLaunchMailbox> mailbox, std::weak_ptr<NavigationNotifier> navigation)
        : m_mailbox(std::move(mailbox))
        , m_navigation(std::move(navigation)) {}
    void launch(const StudioLaunchRequest& request) override {
        // Put before navigating, so that the request is already waiting if the tab looks for it as
        // it opens. With navigation gone the request still stays in the mailbox.
        m_mailbox->put(request);
        if (const auto navigation = m_navigation.lock())
            navigation->navigateToTab(Destination::converter);
    }

private:
    // Held strongly, unlike navigation: a launch must always have somewhere to leave its request.
    std::shared_ptr<StudioLaunchMailbox> m_mailbox;
    std::weak_ptr<NavigationNotifier> m_navigation;
};

} // namespace

const Provider<StudioLauncher> studioLauncherProvider(
    QStringLiteral("studioLauncherProvider"), [](ProviderRef& ref) -> std::shared_ptr<StudioLauncher> {
        return std::make_shared<NavigatingStudioLauncher>(ref.readShared(studioLaunchRequestProvider),
                                                          ref.readShared(navigationProvider));
    });

const Provider<StudioOutputDirNotifier>
    studioOutputDirProvider(QStringLiteral("studioOutputDirProvider"), [](ProviderRef& ref) {
        return std::make_shared<StudioOutputDirNotifier>(ref.watchShared(sharedPreferencesProvider), [] {
            // The order is the preference: the download folder wins, and documents are tried only
            // when Qt returns an empty path for it. With neither, the result is nullopt, not an
            // empty string.
            for (auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
                const QString folder = QStandardPaths::writableLocation(location);
                if (!folder.isEmpty())
                    return std::optional<QString>(folder);
            }
            return std::optional<QString>();
        });
    });

} // namespace korvel
