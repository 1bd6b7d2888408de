#pragma once

namespace korvel {

class PathService;

// Points TMPDIR of this process, and so of every tool it starts, at the
// per-user private temporary folder: a tool that sets aside a copy of
// something secret (yt-dlp and gallery-dl copy a browser's cookie database
// before reading it) keeps it where no other user can look, not in the
// shared /tmp. Qt's own temporary files follow the same variable. Where the
// private folder is not usable the variable is left as it was; returns
// whether it was set.
bool keepTemporaryFilesPrivate(const PathService& paths);

} // namespace korvel
