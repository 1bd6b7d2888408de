/*
 * Defines the observable cells that player surfaces share: what plays, the state of the video
 * screen, the subtitle look and the floating overlays. Most are plain cells with a start value,
 * made through one template, and whoever holds such a cell reads it, sets it or listens for its
 * change. The subtitle configuration is the exception: it is computed from five appearance cells
 * and set again when one of them changes. The playback cells can also be taken as one bundle, for
 * code that works without the container.
 */
#include "features/playback_state/wiring/player_state_providers.h"

#include "core/providers/provider_container.h"

namespace korvel {

namespace {

// The type of `initial` decides the cell's type, so it must match the declaration exactly:
// `qint64(0)` rather than `0`, and `1.0` rather than `1`. Optional cells name T outright, since
// `std::nullopt` alone would deduce `std::nullopt_t`. The value is copied into the builder, so a
// cell built later still starts from it.
template <class T>
Provider<StateCell<T>> cell(const char* name, T initial)
{
    return Provider<StateCell<T>>(QString::fromLatin1(name),
                                  [initial](ProviderRef&) { return std::make_shared<StateCell<T>>(initial); });
}

// Must stay above the track cells: objects at namespace scope in one source are initialized from
// top to bottom, and those cells copy this value while they are being defined.
const PipTrack noTrack{QStringLiteral("no"), false};

} // namespace

// Fields not set here, such as weight, line height and alignment, keep the defaults of the struct.
SubtitleViewConfiguration subtitleViewConfiguration(double fontSize, QColor textColor, QColor backgroundColor,
                                                    bool backgroundEnabled, double bottomPadding)
{
    SubtitleViewConfiguration configuration;
    configuration.textColor = textColor;
    // The switch is folded into the colour, so the view needs no separate flag. The chosen colour
    // stays in its own cell and returns when the background is turned on again.
    configuration.backgroundColor = backgroundEnabled ? backgroundColor : QColor(Qt::transparent);
    configuration.fontSize = fontSize;
    // The order is left, top, right, bottom: with the default bottom padding of 24 this is 16, 0,
    // 16, 24.
    configuration.padding = QMarginsF(16, 0, 16, bottomPadding);
    return configuration;
}

const Provider<StateCell<std::optional<QString>>> currentMediaProvider =
    cell<std::optional<QString>>("currentMediaProvider", std::nullopt);
const Provider<StateCell<Milliseconds>> playerPositionProvider = cell("playerPositionProvider", Milliseconds(0));
const Provider<StateCell<Milliseconds>> playerDurationProvider = cell("playerDurationProvider", Milliseconds(0));
const Provider<StateCell<double>> playerVolumeProvider = cell("playerVolumeProvider", 1.0);
const Provider<StateCell<double>> playbackSpeedProvider = cell("playbackSpeedProvider", 1.0);
const Provider<StateCell<bool>> isBufferingProvider = cell("isBufferingProvider", false);

const Provider<StateCell<bool>> isFullscreenProvider = cell("isFullscreenProvider", false);
const Provider<StateCell<bool>> showControlsProvider = cell("showControlsProvider", true);
const Provider<StateCell<bool>> cinemaModeProvider = cell("cinemaModeProvider", false);
const Provider<StateCell<bool>> chaptersPanelOpenProvider = cell("chaptersPanelOpenProvider", false);
const Provider<StateCell<std::optional<Milliseconds>>> abRepeatPointAProvider =
    cell<std::optional<Milliseconds>>("abRepeatPointAProvider", std::nullopt);
const Provider<StateCell<std::optional<Milliseconds>>> abRepeatPointBProvider =
    cell<std::optional<Milliseconds>>("abRepeatPointBProvider", std::nullopt);
const Provider<StateCell<AspectRatioMode>> aspectRatioModeProvider =
    cell("aspectRatioModeProvider", AspectRatioMode::fit);
const Provider<StateCell<PipTrack>> currentAudioTrackProvider = cell("currentAudioTrackProvider", noTrack);
const Provider<StateCell<PipTrack>> currentSubtitleTrackProvider = cell("currentSubtitleTrackProvider", noTrack);

const Provider<StateCell<qint64>> subtitleDelayProvider = cell("subtitleDelayProvider", qint64(0));
const Provider<StateCell<double>> subtitleFontSizeProvider = cell("subtitleFontSizeProvider", 32.0);
const Provider<StateCell<QColor>> subtitleTextColorProvider =
    cell("subtitleTextColorProvider", QColor::fromRgba(0xFFFFFFFF));
// `fromRgba` keeps the alpha byte, which the plain QColor constructor from a QRgb ignores. The
// alpha 0xAA is 170 of 255, so the box is black at about two thirds opacity.
const Provider<StateCell<QColor>> subtitleBackgroundColorProvider =
    cell("subtitleBackgroundColorProvider", QColor::fromRgba(0xAA000000));
const Provider<StateCell<bool>> subtitleBackgroundEnabledProvider = cell("subtitleBackgroundEnabledProvider", true);
const Provider<StateCell<double>> subtitleBottomPaddingProvider = cell("subtitleBottomPaddingProvider", 24.0);

const Provider<StateCell<SubtitleViewConfiguration>>
    subtitleViewConfigProvider(QStringLiteral("subtitleViewConfigProvider"), [](ProviderRef& ref) {
        const auto size = ref.watchShared(subtitleFontSizeProvider);
        const auto text = ref.watchShared(subtitleTextColorProvider);
        const auto background = ref.watchShared(subtitleBackgroundColorProvider);
        const auto enabled = ref.watchShared(subtitleBackgroundEnabledProvider);
        const auto padding = ref.watchShared(subtitleBottomPaddingProvider);
        // Holds the five source cells by shared pointer and reads their present values at each
        // call, so one function serves both the first value and the later rebuilds.
        const auto build = [size, text, background, enabled, padding] {
            return subtitleViewConfiguration(size->state(), text->state(), background->state(), enabled->state(),
                                             padding->state());
        };
        auto derived = std::make_shared<StateCell<SubtitleViewConfiguration>>(build());
        // The connections below keep a copy of `rebuild` until `derived` is destroyed. A shared
        // pointer in it would therefore keep `derived` alive through its own connections, and
        // neither would ever end.
        const std::weak_ptr<StateCell<SubtitleViewConfiguration>> weak = derived;
        const auto rebuild = [weak, build] {
            if (const auto target = weak.lock())
                target->set(build());
        };
        // `derived` is the context object, so Qt drops these connections when it is destroyed.
        // That also releases the source cells which `build` holds. A new appearance cell has to be
        // added both here and to `build`, or its changes would go unnoticed.
        for (StateNotifierBase* source : std::initializer_list<StateNotifierBase*>{
                 size.get(), text.get(), background.get(), enabled.get(), padding.get()})
            QObject::connect(source, &StateNotifierBase::stateChanged, derived.get(), rebuild);
        return derived;
    });

const Provider<StateCell<std::optional<MiniPlayerState>>> miniPlayerStateProvider =
    cell<std::optional<MiniPlayerState>>("miniPlayerStateProvider", std::nullopt);
const Provider<StateCell<std::optional<MiniVideoPlayerState>>> miniVideoPlayerStateProvider =
    cell<std::optional<MiniVideoPlayerState>>("miniVideoPlayerStateProvider", std::nullopt);

// Passes on the cells themselves, not a snapshot of their values, so a holder of the bundle sees
// later changes.
SharedPlaybackValues sharedPlaybackValuesOf(ProviderContainer& container)
{
    SharedPlaybackValues values;
    values.currentMedia = container.readShared(currentMediaProvider);
    values.position = container.readShared(playerPositionProvider);
    values.duration = container.readShared(playerDurationProvider);
    values.volume = container.readShared(playerVolumeProvider);
    values.speed = container.readShared(playbackSpeedProvider);
    values.buffering = container.readShared(isBufferingProvider);
    return values;
}

} // namespace korvel
