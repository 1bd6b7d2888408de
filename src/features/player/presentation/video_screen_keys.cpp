/*
 * Turns one key press into at most one player action, using nothing but its arguments: key, typed
 * text, modifiers, repeat flag and a snapshot of the screen's state. The checks run in a fixed
 * order: repeats, Control and Meta, shifted punctuation folded onto its plain key, the switch, and
 * last the digits. No action is carried out here; the answer only names it.
 */
#include "features/player/presentation/video_screen_keys.h"

namespace korvel {

int videoKeyDigit(const QString& text)
{
    // Must come before at(0), which needs a character. "7" gives 7, "%" gives -1.
    if (text.isEmpty())
        return 0;
    const QChar typed = text.at(0);
    return typed >= QLatin1Char('0') && typed <= QLatin1Char('9') ? typed.digitValue() : -1;
}

VideoKeyAction videoKeyAction(int key, const QString& text, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                              VideoKeyContext context)
{
    using A = VideoKeyAction;
    if (autoRepeat)
        return A::none;
    if (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
        return key == Qt::Key_W ? A::close : A::none;
    // Shift turns the comma, period and slash into other keys on most layouts.
    if (key == Qt::Key_Less || key == Qt::Key_Greater || key == Qt::Key_Question)
        key = key == Qt::Key_Less ? Qt::Key_Comma : key == Qt::Key_Greater ? Qt::Key_Period : Qt::Key_Slash;
    // A shifted comma arrives here as the plain comma key while its text is still "<", so the
    // cases below read the text to tell the pair apart.
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K: return A::togglePlay;
    case Qt::Key_Left: return A::seekBackward5;
    case Qt::Key_Right: return A::seekForward5;
    case Qt::Key_J: return A::seekBackward10;
    case Qt::Key_L: return A::seekForward10;
    case Qt::Key_Up: return A::volumeUp;
    case Qt::Key_Down: return A::volumeDown;
    case Qt::Key_M: return A::toggleMute;
    case Qt::Key_F: return A::toggleFullscreen;
    // Escape leaves full screen first; only a press made outside it closes the player.
    case Qt::Key_Escape: return context.fullscreen ? A::toggleFullscreen : A::close;
    case Qt::Key_Slash: return text == QLatin1String("?") ? A::showShortcuts : A::none;
    case Qt::Key_H: return A::showShortcuts;
    case Qt::Key_T: return A::toggleTrimMode;
    case Qt::Key_I: return context.trimMode ? A::setTrimStart : A::none;
    case Qt::Key_O: return context.trimMode ? A::setTrimEnd : A::none;
    case Qt::Key_A: return A::toggleAbPoint;
    case Qt::Key_X: return A::clearAbRepeat;
    // The text decides, not Shift, so a "Z" typed with Caps Lock resets the delay too.
    case Qt::Key_Z: return text == QLatin1String("Z") ? A::resetSubtitleDelay : A::subtitleDelayDown;
    case Qt::Key_C: return A::subtitleDelayUp;
    case Qt::Key_N: return A::nextChapter;
    case Qt::Key_P: return A::previousChapter;
    case Qt::Key_Comma:
        if (text == QLatin1String("<"))
            return A::slower;
        // Frames are stepped only while paused; the speed keys above work either way.
        return context.playing ? A::none : A::frameStepBackward;
    case Qt::Key_Period:
        if (text == QLatin1String(">"))
            return A::faster;
        return context.playing ? A::none : A::frameStepForward;
    case Qt::Key_S: return A::screenshot;
    case Qt::Key_G: return A::toggleCinemaMode;
    case Qt::Key_E: return A::toggleEditOverlay;
    default: break;
    }
    // A digit key without text counts as digit 0 and still seeks.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return videoKeyDigit(text) >= 0 ? A::seekToTenth : A::none;
    return A::none;
}

} // namespace korvel
