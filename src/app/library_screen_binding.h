#pragma once

class QObject;

namespace korvel {

class LibraryScreenHost;
class ProviderContainer;

// The library explorer's host in a brand with library destinations, else none.
LibraryScreenHost* createLibraryScreen(ProviderContainer& container, QObject* parent);

} // namespace korvel
