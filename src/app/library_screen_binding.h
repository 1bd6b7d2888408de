#pragma once

#include <memory>

class QObject;

namespace korvel {

class LibraryScreenHost;
class PlayerScreens;
class ProviderContainer;

// The library screens' host in a brand with library destinations, else
// none; a played playlist opens in `players`.
LibraryScreenHost* createLibraryScreen(ProviderContainer& container, std::shared_ptr<PlayerScreens> players,
                                       QObject* parent);

} // namespace korvel
