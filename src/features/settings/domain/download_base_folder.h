#pragma once

#include <QString>

namespace korvel {

class PathService;
struct SettingsState;

// Whether a download folder setting names a folder: blank and the "~/Downloads"
// placeholder both mean none has been chosen or resolved yet.
bool isDownloadFolderResolved(const QString& setting);

// The folder a start saves into when neither the start nor its preset names
// one: the download folder setting once it holds a folder, else the brand's
// system download folder (the setting holds none until first launch resolves it).
QString downloadBaseFolder(const SettingsState& settings, const PathService& paths);
// The same rule over the download folder setting's text alone.
QString downloadBaseFolder(const QString& setting, const PathService& paths);

} // namespace korvel
