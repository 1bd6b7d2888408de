/*
 * Checks who may hold and free the single playback surface. An owner is a surface kind together
 * with a media key, and a release counts only when both match. The generation grows by one on each
 * real change of owner, releases included, while repeated claims and foreign releases leave it
 * alone and send no signal.
 */
#include "features/playback_state/presentation/playback_surface_session.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;

class PlaybackSurfaceSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void claimsAndReleasesGoToTheOwningPairOnly() {
        PlaybackSurfaceSessionNotifier session;
        QSignalSpy changes(&session, &StateNotifierBase::stateChanged);
        QVERIFY(!session.state().kind);
        QCOMPARE(session.state().generation, quint64(0));

        session.claim(PlaybackSurfaceKind::miniPlayer, QStringLiteral("7"));
        QVERIFY(session.state().owns(PlaybackSurfaceKind::miniPlayer, QStringLiteral("7")));
        QCOMPARE(session.state().generation, quint64(1));
        // The owner claiming again changes nothing and tells nobody.
        session.claim(PlaybackSurfaceKind::miniPlayer, QStringLiteral("7"));
        // One signal for two claims: the second came from the pair that already owned the surface.
        QCOMPARE(changes.count(), 1);

        // The same media moving to another surface is a new owner.
        session.claim(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("7"));
        QCOMPARE(session.state().generation, quint64(2));
        // The surface it left can no longer free it, nor can another media's.
        session.release(PlaybackSurfaceKind::miniPlayer, QStringLiteral("7"));
        session.release(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("8"));
        QVERIFY(session.state().owns(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("7")));
        // Neither foreign release sent a signal; the two counted are the first claim and the move.
        QCOMPARE(changes.count(), 2);

        session.release(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("7"));
        QVERIFY(!session.state().kind);
        QVERIFY(session.state().mediaKey.isEmpty());
        // Freeing the surface also counts as a change, so the generation goes from 2 to 3 and does
        // not return to 0.
        QCOMPARE(session.state().generation, quint64(3));
        QVERIFY(!session.state().owns(PlaybackSurfaceKind::pictureInPicture, QStringLiteral("7")));
    }

    // A download id and its decimal text name the same media.
    void theRightPanelKeepsItsClaimAgainstOtherKinds() {
        PlaybackSurfaceSessionNotifier session;
        session.claim(PlaybackSurfaceKind::rightPanel, qint64(42));
        QVERIFY(session.state().owns(PlaybackSurfaceKind::rightPanel, QStringLiteral("42")));
        session.release(PlaybackSurfaceKind::expanded, qint64(42));
        QCOMPARE(session.state().kind, std::optional(PlaybackSurfaceKind::rightPanel));
        session.release(PlaybackSurfaceKind::rightPanel, QStringLiteral("42"));
        QVERIFY(!session.state().kind);
        // One for the claim and one for the matching release; the refused release in between added
        // nothing.
        QCOMPARE(session.state().generation, quint64(2));
    }
};

KORVEL_TEST_CLASS(PlaybackSurfaceSessionTest);
#include "tst_playback_surface_session.moc"
