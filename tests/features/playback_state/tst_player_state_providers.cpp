/*
 * Checks the first values of the player's state providers and how some of them feed a combined
 * one. The tests that read providers make a ProviderContainer of their own, so what one sets is
 * not seen by another. The subtitle view configuration is not set directly here: it follows the
 * cells for the background switch and the bottom padding. The floating video's state is tested as
 * a plain value, without a container.
 */
#include "core/providers/provider_container.h"
#include "features/playback_state/wiring/player_state_providers.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class PlayerStateProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFreshContainerHoldsTheDefaults()
    {
        ProviderContainer container;
        QVERIFY(!container.read(currentMediaProvider).state());
        QCOMPARE(container.read(playerPositionProvider).state(), Milliseconds(0));
        QCOMPARE(container.read(playerDurationProvider).state(), Milliseconds(0));
        QCOMPARE(container.read(playerVolumeProvider).state(), 1.0);
        QCOMPARE(container.read(playbackSpeedProvider).state(), 1.0);
        QVERIFY(container.read(showControlsProvider).state());
        QCOMPARE(container.read(aspectRatioModeProvider).state(), AspectRatioMode::fit);
        // No subtitles is a track of its own, with the id "no", rather than an empty value.
        QCOMPARE(container.read(currentSubtitleTrackProvider).state().id, QStringLiteral("no"));
        const SubtitleViewConfiguration config = container.read(subtitleViewConfigProvider).state();
        QCOMPARE(config.fontSize, 32.0);
        QCOMPARE(config.padding, QMarginsF(16, 0, 16, 24));
        // The first byte is the alpha, so this is black at 170 of 255.
        QCOMPARE(config.backgroundColor, QColor::fromRgba(0xAA000000));
        QVERIFY(!container.read(miniVideoPlayerStateProvider).state());
    }

    // Off is drawn transparent while the chosen colour is kept for later.
    void theSubtitleBackgroundCanBeTurnedOffAndOn()
    {
        ProviderContainer container;
        // The reference stays good across the changes below, and each later look at it shows the
        // configuration rebuilt from its sources.
        StateCell<SubtitleViewConfiguration>& config = container.read(subtitleViewConfigProvider);
        container.read(subtitleBackgroundEnabledProvider).set(false);
        QCOMPARE(config.state().backgroundColor.alpha(), 0);
        QCOMPARE(container.read(subtitleBackgroundColorProvider).state(), QColor::fromRgba(0xAA000000));
        // Changed while the background is off, so turning it on again must bring back the kept
        // colour without losing the new padding.
        container.read(subtitleBottomPaddingProvider).set(40);
        container.read(subtitleBackgroundEnabledProvider).set(true);
        QCOMPARE(config.state().backgroundColor, QColor::fromRgba(0xAA000000));
        QCOMPARE(config.state().padding.bottom(), 40.0);
    }

    void theFloatingVideoStateCopiesKeepTheirOtherFields()
    {
        MiniVideoPlayerState state;
        state.mediaKey = QStringLiteral("42");
        state.startPositionMs = 1000;
        state.pipSessionId = QStringLiteral("session");
        // Each copy leaves the state itself alone: the position is still 1000 in the next check
        // although this copy was given 5000.
        QCOMPARE(state.copyWithPosition(5000).pipSessionId, std::optional<QString>(QStringLiteral("session")));
        QCOMPARE(state.copyWithDesktopPipSession(std::nullopt).startPositionMs, qint64(1000));
        // An empty optional clears the session; it does not mean that the old one is kept.
        QVERIFY(!state.copyWithDesktopPipSession(std::nullopt).pipSessionId);
    }
};

KORVEL_TEST_CLASS(PlayerStateProvidersTest);
#include "tst_player_state_providers.moc"
