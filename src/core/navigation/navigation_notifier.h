#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"

namespace korvel {

class BrandConfig;

// The current destination index of the shell; 0 is home, 1000 settings.
class NavigationNotifier final : public StateNotifier<int> {
    Q_OBJECT
    Q_PROPERTY(int index READ index NOTIFY stateChanged)
public:
    explicit NavigationNotifier(const BrandConfig& brand, QObject* parent = nullptr);

    int index() const { return state(); }
    Q_INVOKABLE void navigateToHome();
    // Ignores negative indexes; destinations the brand lacks lead home.
    Q_INVOKABLE void navigateToTab(int index);

private:
    const BrandConfig& m_brand;
};

extern const Provider<NavigationNotifier> navigationProvider;

} // namespace korvel
