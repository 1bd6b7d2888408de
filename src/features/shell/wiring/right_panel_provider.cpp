/*
 * Defines the provider whose factory builds a RightPanelNotifier without arguments and reads
 * nothing else from the container.
 */
#include "features/shell/wiring/right_panel_provider.h"

#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

const Provider<RightPanelNotifier> rightPanelProvider(QStringLiteral("rightPanelProvider"),
                                                      [](ProviderRef&) { return std::make_unique<RightPanelNotifier>(); });

} // namespace korvel
