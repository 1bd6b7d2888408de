/*
 * Pins which repair is proposed when a download has just failed. failedDownloadRepairs compares a
 * previous and a current list of rows, asks two callbacks about each id (is an automatic retry
 * pending, was a sign-in retry already made) and returns the repairs. The helpers build a failed
 * row, encode its error code into the stored message and replay the change from downloading to
 * failed. One table covers the error kinds; a second test covers the cases where nothing may be
 * proposed.
 */
#include "features/download_model/domain/entities/download_entity.h"
#include "features/home/domain/failed_download_repair.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using Action = FailedDownloadRepair::Action;

// Lets Qt Test hold these enums as column types. The macro has to stand at global scope and before
// the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(DownloadErrorCode)
Q_DECLARE_METATYPE(FailedDownloadRepair::Action)

namespace {

DownloadEntity row(qint64 id, DownloadStatus status,
                   const QString& url = QStringLiteral("https://www.youtube.com/watch?v=abc"),
                   std::optional<QString> error = {}) {
    DownloadEntity d;
    d.id = id;
    d.status = status;
    d.url = url;
    d.errorMessage = std::move(error);
    return d;
}

// The error code has no field of its own in these rows: it travels inside the message text, and
// the rule has to read it back from there.
QString stored(DownloadErrorCode code, const QString& detail = QStringLiteral("it broke")) {
    return DownloadErrorCodeX::toStoredMessage(code, detail);
}

// Derives the earlier state from the failed row itself: same id, still downloading, no message.
// Keeping the id is what lets the two lists be matched. Both callbacks give the same answer for
// whatever id they are asked about.
QList<FailedDownloadRepair> justFailed(const DownloadEntity& failed, bool retried = false,
                                       bool pending = false) {
    DownloadEntity before = failed;
    before.status = DownloadStatus::downloading;
    before.errorMessage.reset();
    return failedDownloadRepairs(
        {before}, {failed}, [pending](qint64) { return pending; }, [retried](qint64) { return retried; });
}

} // namespace

class FailedDownloadRepairTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What each kind of fresh failure asks for.
    void actionByKind_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<DownloadErrorCode>("kind");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("retried");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("checkBlocked");
        const QString youtube = QStringLiteral("https://www.youtube.com/watch?v=abc");
        const QString other = QStringLiteral("https://media.example.com/clip.mp4");
        const QString detail = QStringLiteral("it broke");
        const QString parse = QStringLiteral("ERROR: Unable to extract video data");
        // Columns run url, kind, detail, retried, listed, action, checkBlocked. When listed is
        // false the last two are not looked at.
        QTest::newRow("outdated") << youtube << DownloadErrorCode::extractorOutdated << detail << false
                                  << true << Action::updateExtractor << false;
        QTest::newRow("login") << youtube << DownloadErrorCode::loginRequired << detail << false << true
                               << Action::signIn << false;
        QTest::newRow("access denied") << other << DownloadErrorCode::accessDenied << detail << false << true
                                       << Action::showHint << true;
        // The repair is listed although its action is none, because the check for a blocked
        // extractor is still wanted. An empty action therefore does not mean an empty result.
        QTest::newRow("bot wall only checks")
            << youtube << DownloadErrorCode::botWall << detail << false << true << Action::none << true;
        QTest::newRow("js runtime") << youtube << DownloadErrorCode::jsRuntimeUnavailable << detail << false
                                    << true << Action::repairJsRuntime << false;
        // For a locked cookie store, signing in is offered only on the sign-in site and only once.
        // The two rows after this change one input each, the site and then the retried flag, and
        // both fall back to the hint.
        QTest::newRow("cookies locked, sign-in site") << youtube << DownloadErrorCode::cookieDbLocked
                                                      << detail << false << true << Action::signIn << false;
        QTest::newRow("cookies locked, other site") << other << DownloadErrorCode::cookieDbLocked << detail
                                                    << false << true << Action::showHint << false;
        QTest::newRow("cookies locked, signed in before")
            << youtube << DownloadErrorCode::cookieDbLocked << detail << true << true << Action::showHint
            << false;
        // With an unknown code the detail text decides: this parse error counts as an auth wall on
        // YouTube. Another site, an earlier sign-in or a plain message each leave nothing to list,
        // unlike the cookie case, which still shows a hint.
        QTest::newRow("unknown auth wall")
            << youtube << DownloadErrorCode::unknown << parse << false << true << Action::signIn << false;
        QTest::newRow("unknown auth wall, signed in before")
            << youtube << DownloadErrorCode::unknown << parse << true << false << Action::none << false;
        QTest::newRow("unknown auth wall, other site")
            << other << DownloadErrorCode::unknown << parse << false << false << Action::none << false;
        QTest::newRow("unknown plain")
            << youtube << DownloadErrorCode::unknown << detail << false << false << Action::none << false;
        QTest::newRow("timeout") << youtube << DownloadErrorCode::networkTimeout << detail << false << false
                                 << Action::none << false;
    }
    void actionByKind() {
        QFETCH(QString, url);
        QFETCH(DownloadErrorCode, kind);
        QFETCH(QString, detail);
        QFETCH(bool, retried);
        QFETCH(bool, listed);
        QFETCH(Action, action);
        QFETCH(bool, checkBlocked);
        const QList<FailedDownloadRepair> repairs =
            justFailed(row(7, DownloadStatus::failed, url, stored(kind, detail)), retried);
        // The early return below keeps first() from being called on an empty list, which Qt does
        // not allow.
        QCOMPARE(repairs.size(), listed ? 1 : 0);
        if (!listed)
            return;
        QCOMPARE(repairs.first().id, 7);
        QCOMPARE(repairs.first().url, url);
        // Cast to int so that a mismatch prints as numbers in the test log.
        QCOMPARE(int(repairs.first().kind), int(kind));
        QCOMPARE(int(repairs.first().action), int(action));
        QCOMPARE(repairs.first().checkBlockedExtractor, checkBlocked);
    }

    // Only a download that has just failed asks for anything.
    void onlyFreshFailuresCount() {
        const QString outdated = stored(DownloadErrorCode::extractorOutdated);
        const DownloadEntity failed =
            row(1, DownloadStatus::failed, QStringLiteral("https://www.youtube.com/watch?v=a"), outdated);
        // Serves as both callbacks, so neither a pending retry nor an earlier sign-in can explain
        // the empty results below; only the previous list can.
        const auto none = [](qint64) { return false; };
        // Failed already, and changed again (its message).
        DownloadEntity changed = failed;
        // The row is different from before but its status is not, so a rule that reacted to any
        // change would propose the same repair twice.
        changed.errorMessage = stored(DownloadErrorCode::extractorOutdated, QStringLiteral("again"));
        QVERIFY(failedDownloadRepairs({failed}, {changed}, none, none).isEmpty());
        // Not in the previous list: a row that appeared failed.
        QVERIFY(failedDownloadRepairs({}, {failed}, none, none).isEmpty());
        // An automatic retry is coming.
        QVERIFY(justFailed(failed, false, true).isEmpty());
        // Without source URL or URL there is nothing to repair.
        QVERIFY(justFailed(row(2, DownloadStatus::failed, QString(), outdated)).isEmpty());
        // The source URL, when there is one, is what the repair acts on.
        DownloadEntity sourced = failed;
        // The plain url stays set to a different address, so the comparison proves that sourceUrl
        // takes precedence.
        sourced.sourceUrl = QStringLiteral("https://www.youtube.com/watch?v=source");
        QCOMPARE(justFailed(sourced).first().url, sourced.sourceUrl);
    }
};

KORVEL_TEST_CLASS(FailedDownloadRepairTest);
#include "tst_failed_download_repair.moc"
