#pragma once

#include "core/config/brand_config.h"
#include "features/ytdlp/data/ytdlp/ytdlp_download_request.h"

#include <QStringList>
#include <optional>

namespace korvel {

// The files of one run that the command line names.
struct YtDlpRunFiles {
    QString workspace;
    // Where yt-dlp writes its media inside the workspace; the workspace itself when empty.
    QString mediaFolder;
    // The file yt-dlp writes the final path into.
    QString finalPathFile;
    std::optional<QString> ffmpegPath;
    std::optional<QString> cookieLease;
    std::optional<QString> privateConfig;
    std::optional<QString> infoJson;
    // Where yt-dlp records what it fetches, for runs of a YouTube recovery chain.
    std::optional<QString> identitySidecar;
    // Where a hard link keeps the downloaded file as its transfer left it,
    // before yt-dlp's own steps rewrite it.
    std::optional<QString> asTransferred;
    Brand brand = Brand::korvel;
};

// The output template with its literal separators made harmless, so yt-dlp
// only ever writes directly into the workspace.
QString confinedOutputTemplate(const QString& outputTemplate);

// yt-dlp's command line for a download attempt. Secrets (cookies, proxy
// credentials, request headers) never appear in it: they reach yt-dlp
// through the cookie lease and the private configuration file.
QStringList ytdlpDownloadArguments(const YtDlpDownloadRequest& request, const YtDlpRunFiles& files);

// Whether yt-dlp fetches the URL in HTTP chunks ("--http-chunk-size"): its
// plain HTTP transfers do, the fragments of HLS and DASH manifests do not.
bool ytdlpUsesHttpChunking(const QString& url);

// The proxy URL when it carries credentials (and so must stay off command lines).
std::optional<QString> ytdlpProxyWithCredentials(const std::optional<QString>& proxyUrl);

// The private configuration of an extraction: the proxy with credentials, or
// none when the proxy has none (it then goes on the command line).
std::optional<QString> ytdlpProxyConfigText(const std::optional<QString>& proxyUrl);
// The private configuration file's text: the proxy with credentials and the
// request headers, or none when the run needs none.
std::optional<QString> ytdlpPrivateConfigText(const YtDlpDownloadRequest& request);

} // namespace korvel
