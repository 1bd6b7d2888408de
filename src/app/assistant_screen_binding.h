#pragma once

#include <memory>

class QObject;

namespace korvel {

class AssistantScreenModel;
class ProviderContainer;
class SnackBarHost;

// The assistant destination over the maker's backend, the clipboard and the toasts.
AssistantScreenModel* createAssistantScreen(ProviderContainer& container,
                                            std::shared_ptr<const SnackBarHost> snackBars, QObject* parent);

} // namespace korvel
