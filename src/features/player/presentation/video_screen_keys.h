#pragma once

#include <QString>
#include <Qt>

namespace korvel {

// What a key does on the full-window video player.
enum class VideoKeyAction {
    none,
    close,
    togglePlay,
    seekBackward5,
    seekForward5,
    seekBackward10,
    seekForward10,
    volumeUp,
    volumeDown,
    toggleMute,
    toggleFullscreen,
    showShortcuts,
    toggleTrimMode,
    setTrimStart,
    setTrimEnd,
    toggleAbPoint,
    clearAbRepeat,
    resetSubtitleDelay,
    subtitleDelayDown,
    subtitleDelayUp,
    nextChapter,
    previousChapter,
    slower,
    faster,
    frameStepBackward,
    frameStepForward,
    screenshot,
    toggleCinemaMode,
    toggleEditOverlay,
    seekToTenth,
};

// The screen's state that some keys depend on.
struct VideoKeyContext {
    bool fullscreen = false;
    bool trimMode = false;
    bool playing = false;
};

// The key table: only a first press acts, Control or Meta turn every key but
// W off, and Shift and Alt are never looked at; the typed text tells "?",
// "<", ">" and "Z" from their plain keys.
VideoKeyAction videoKeyAction(int key, const QString& text, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                              VideoKeyContext context);

// The digit a digit key jumps by: its typed character, 0 without one, none
// (-1) for a character that is no digit.
int videoKeyDigit(const QString& text);

} // namespace korvel
