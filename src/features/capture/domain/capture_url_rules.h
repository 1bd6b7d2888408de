#pragma once

#include <QString>

namespace korvel {

// A URL to open in the application that the playlist picker takes: a
// YouTube playlist. The shell and the home screen ask the same, so each
// such URL has one taker.
bool opensPlaylistPickerFromCapture(const QString& url);

} // namespace korvel
