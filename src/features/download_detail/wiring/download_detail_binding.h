#pragma once

#include "features/download_detail/presentation/panel_player_model.h"

#include <memory>

class QObject;

namespace korvel {

class DetailDownloadActions;
class DownloadDetailHost;
class FailureViews;
class FrameScheduler;
class SiteLogin;
class SignInCookies;
class ProviderContainer;

// The failure views of the container's incident sources.
std::shared_ptr<FailureViews> failureViews(ProviderContainer& container);
// The URL cookie files of the container, made anew after a sign-in.
std::shared_ptr<SignInCookies> signInCookies(ProviderContainer& container);

// The host of the right panel's download views, whose cards act through
// `actions` and whose embedded player plays through `players`; the views close the panel through it, open the network settings
// and sign in to a site through `login`.
DownloadDetailHost* createDownloadDetailHost(ProviderContainer& container, std::shared_ptr<DetailDownloadActions> actions,
                                             PanelPlayerModel::Deps players, std::shared_ptr<FrameScheduler> frames, std::shared_ptr<SiteLogin> login,
                                             QObject* parent);

} // namespace korvel
