#include "app/playback_surface_binding.h"
#include "features/playback_types/playback_surface_session.h"
#include "features/player/presentation/floating_video_host.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class PlaybackSurfaceBindingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the floating video and the full player own is the session, and
    // the session stops following once the host is gone.
    void theSessionFollowsTheHostsSurface() {
        auto session = std::make_shared<PlaybackSurfaceSessionNotifier>();
        auto host = std::make_unique<FloatingVideoHost>(FloatingVideoHost::Services{});
        host->claimSurface(PlaybackSurfaceKind::expanded, QStringLiteral("3"));
        bindPlaybackSurfaceSession(*host, session);
        QVERIFY(session->state().owns(PlaybackSurfaceKind::expanded, QStringLiteral("3")));

        host->claimSurface(PlaybackSurfaceKind::miniPlayer, QStringLiteral("3"));
        QVERIFY(session->state().owns(PlaybackSurfaceKind::miniPlayer, QStringLiteral("3")));
        const quint64 generation = session->state().generation;
        // A change of the host that leaves the surface alone is no new session.
        host->refresh();
        QCOMPARE(session->state().generation, generation);

        host->releaseSurface(PlaybackSurfaceKind::miniPlayer, QStringLiteral("3"));
        QVERIFY(!session->state().kind);

        host->claimSurface(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("4"));
        host.reset();
        QVERIFY(session->state().owns(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("4")));
        session.reset();
    }
};

KORVEL_TEST_CLASS(PlaybackSurfaceBindingTest);
#include "tst_playback_surface_binding.moc"
