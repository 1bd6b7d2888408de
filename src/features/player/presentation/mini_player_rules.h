#pragma once

#include <QtGlobal>

namespace korvel {

// Where a skip of the audio mini player lands: never before the start, never
// past a known duration; an unknown duration (0) sets no upper limit.
qint64 miniPlayerSkipTargetMs(qint64 positionMs, qint64 stepMs, qint64 durationMs);

// The floating video's width in a window `windowWidth` wide: the kept width
// between 240 and the largest the window allows, its width less 40 but at
// most 640 and never below 240. Its height is always 9/16 of that.
qreal miniVideoShownWidth(qreal storedWidth, qreal windowWidth);
// A resize by the corner grip: the width grows by the pointer's movement
// away from the card's anchored corner, between 240 and 640.
qreal miniVideoResizedWidth(qreal width, qreal growth);

} // namespace korvel
