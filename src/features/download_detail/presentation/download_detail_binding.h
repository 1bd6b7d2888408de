#pragma once

#include <functional>
#include <memory>

class QObject;

namespace korvel {

class DownloadCommands;
class DownloadDeletionService;
class DownloadDetailHost;
class ProviderContainer;

// The host of the right panel's download views, over the list's commands;
// the views close the panel through it and open the network settings.
DownloadDetailHost* createDownloadDetailHost(ProviderContainer& container, std::shared_ptr<DownloadCommands> commands,
                                             std::shared_ptr<DownloadDeletionService> deletion,
                                             std::function<void(std::function<void()>)> afterFrame, QObject* parent);

} // namespace korvel
