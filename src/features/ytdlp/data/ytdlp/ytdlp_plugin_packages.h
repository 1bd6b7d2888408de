#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace korvel {

// A yt-dlp plug-in package as the app ships it: files relative to the
// package folder, which yt-dlp searches for its "yt_dlp_plugins" namespace.
struct YtDlpPluginPackage {
    QString name;
    QString revision;
    QList<QPair<QString, QByteArray>> files;
};

// Environment variables the plug-ins read; a run sets them only when it
// uses the plug-in, so an installed plug-in is otherwise inert.
inline constexpr const char* kPoTokenVariable = "KORVEL_YTDLP_POT";
inline constexpr const char* kWebViewPageVariable = "KORVEL_YTDLP_WEBVIEW_PAGE";
inline constexpr const char* kWebViewVideoVariable = "KORVEL_YTDLP_WEBVIEW_VIDEO";

// Adds the run's proof-of-origin token to every address of YouTube's media
// servers the extraction answers.
const YtDlpPluginPackage& poTokenProviderPlugin();
// Reads the watch page the in-app browser captured in place of YouTube's own.
const YtDlpPluginPackage& webViewSnapshotPlugin();

} // namespace korvel
