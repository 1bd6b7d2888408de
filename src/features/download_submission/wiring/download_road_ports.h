#pragma once

#include <memory>

namespace korvel {

class DownloadEnvironment;
class ProviderContainer;
class ProviderRef;
struct DownloadRoadPorts;

// The app's own collaborators of the download road, read from the container;
// its notices (the toasts), previews and settings are the parts the URL
// intake links in, and a process without them cannot build the road.
// The Library Root questions of a brand that files downloads into its
// library end when the road's value is disposed.
DownloadRoadPorts downloadRoadPortsFrom(ProviderRef& ref);
// The network, the managed tools and the system's folders of this machine,
// as the container gives them when asked.
std::shared_ptr<DownloadEnvironment> machineDownloadEnvironment(ProviderContainer& container);

} // namespace korvel
