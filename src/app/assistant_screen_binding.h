#pragma once

#include <functional>

class QObject;

namespace korvel {

class AppSnackBar;
class AssistantScreenModel;
class ProviderContainer;

// The assistant destination over the maker's backend, the clipboard and the toasts.
AssistantScreenModel* createAssistantScreen(ProviderContainer& container, std::function<AppSnackBar*()> snackBar,
                                            QObject* parent);

} // namespace korvel
