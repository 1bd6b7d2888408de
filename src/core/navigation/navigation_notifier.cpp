/*
 * Keeps the shell's current destination, starting at home and resolving tab requests against the
 * brand.
 */
#include "core/navigation/navigation_notifier.h"

#include "core/navigation/navigation_constants.h"

namespace korvel {

// The brand is held by reference, so it must outlive the notifier; the provider below passes the
// current one.
NavigationNotifier::NavigationNotifier(const BrandConfig& brand, QObject* parent)
    : StateNotifier<int>(Destination::home, parent)
    , m_brand(brand)
{
}

void NavigationNotifier::navigateToHome() { setState(Destination::home); }

void NavigationNotifier::navigateToTab(int index)
{
    if (index < 0)
        return;
    setState(NavigationConstants::resolveAvailableDestination(index, m_brand));
}

const Provider<NavigationNotifier> navigationProvider(QStringLiteral("navigationProvider"), [](ProviderRef&) {
    return std::make_unique<NavigationNotifier>(BrandConfig::current());
});

} // namespace korvel
