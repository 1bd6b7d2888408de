#pragma once

#include "core/providers/provider.h"

namespace korvel {

class TikTokEmbedFallbackResolver;
class WebViewExtensionDownloadService;

// One for the process: a TikTok post's embed page, when its catalog fails.
extern const Provider<TikTokEmbedFallbackResolver> webViewTikTokEmbedFallbackResolverProvider;
// Answers the in-app browser's page agent: the catalogs of TikTok posts and
// Facebook videos shown in a tab.
extern const Provider<WebViewExtensionDownloadService> webViewExtensionDownloadServiceProvider;

} // namespace korvel
