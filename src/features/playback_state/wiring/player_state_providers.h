#pragma once

#include "core/network/state_cell.h"
#include "core/providers/provider.h"
#include "features/playback_state/domain/host_player.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/shared_playback_values.h"

#include <QColor>
#include <QMarginsF>
#include <chrono>
#include <optional>

namespace korvel {

// How the video fits its area.
enum class AspectRatioMode { fit, fill, stretch, original };

// What the video view draws subtitles with.
struct SubtitleViewConfiguration {
    bool visible = true;
    QColor textColor;
    // Fully transparent while the background is off.
    QColor backgroundColor;
    double fontSize = 32.0;
    int fontWeight = 400;
    double letterSpacing = 0;
    double wordSpacing = 0;
    double lineHeight = 1.4;
    Qt::Alignment alignment = Qt::AlignHCenter;
    QMarginsF padding;
    bool operator==(const SubtitleViewConfiguration&) const = default;
};

SubtitleViewConfiguration subtitleViewConfiguration(double fontSize, QColor textColor, QColor backgroundColor,
                                                    bool backgroundEnabled, double bottomPadding);

using Milliseconds = std::chrono::milliseconds;

// The values every player surface shares, written by the one that owns playback.
extern const Provider<StateCell<std::optional<QString>>> currentMediaProvider;
extern const Provider<StateCell<Milliseconds>> playerPositionProvider;
extern const Provider<StateCell<Milliseconds>> playerDurationProvider;
// 0 to 1: the engine's 0 to 100 divided by 100.
extern const Provider<StateCell<double>> playerVolumeProvider;
extern const Provider<StateCell<double>> playbackSpeedProvider;
extern const Provider<StateCell<bool>> isBufferingProvider;

// The full-window video screen and its controls.
extern const Provider<StateCell<bool>> isFullscreenProvider;
extern const Provider<StateCell<bool>> showControlsProvider;
extern const Provider<StateCell<bool>> cinemaModeProvider;
extern const Provider<StateCell<bool>> chaptersPanelOpenProvider;
extern const Provider<StateCell<std::optional<Milliseconds>>> abRepeatPointAProvider;
extern const Provider<StateCell<std::optional<Milliseconds>>> abRepeatPointBProvider;
extern const Provider<StateCell<AspectRatioMode>> aspectRatioModeProvider;
// The track with id "no" until one is chosen.
extern const Provider<StateCell<PipTrack>> currentAudioTrackProvider;
extern const Provider<StateCell<PipTrack>> currentSubtitleTrackProvider;

// Subtitle appearance, and the configuration built again from it on every change.
extern const Provider<StateCell<qint64>> subtitleDelayProvider;
extern const Provider<StateCell<double>> subtitleFontSizeProvider;
extern const Provider<StateCell<QColor>> subtitleTextColorProvider;
extern const Provider<StateCell<QColor>> subtitleBackgroundColorProvider;
extern const Provider<StateCell<bool>> subtitleBackgroundEnabledProvider;
extern const Provider<StateCell<double>> subtitleBottomPaddingProvider;
extern const Provider<StateCell<SubtitleViewConfiguration>> subtitleViewConfigProvider;

// The floating overlays: a value shows one, none closes it.
extern const Provider<StateCell<std::optional<MiniPlayerState>>> miniPlayerStateProvider;
extern const Provider<StateCell<std::optional<MiniVideoPlayerState>>> miniVideoPlayerStateProvider;

// The container's own cells of what plays.
SharedPlaybackValues sharedPlaybackValuesOf(ProviderContainer& container);

} // namespace korvel
