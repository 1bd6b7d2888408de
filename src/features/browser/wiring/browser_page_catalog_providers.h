#pragma once

#include "core/providers/provider.h"

namespace korvel {

class WebViewExtensionDownloadService;

// Answers the in-app browser's page agent: the catalogs of TikTok posts and
// Facebook videos shown in a tab.
extern const Provider<WebViewExtensionDownloadService> webViewExtensionDownloadServiceProvider;

} // namespace korvel
