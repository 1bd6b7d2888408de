/*
 * Runs an IncidentSeenRecorder against a preference store in a temporary folder and checks what it
 * leaves in the local state. record() compares an incident with what was seen of it before, adds a
 * line for a correction of something seen, and marks the new revision as seen. The tests read both
 * results from the notifier's state, after waitTask has let the recording finish.
 */
#include "core/storage/preferences/preference_store.h"
#include "features/incidents/data/incident_seen_recorder.h"
#include "features/support/data/conversation_deleted_hooks.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_local_repository.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

const Instant kSeenNow = Instant(std::chrono::seconds(1'765'000'000));

IncidentDto seenIncident(qint64 rev)
{
    IncidentDto dto;
    dto.id = u"inc-7"_s;
    dto.rev = rev;
    dto.site = u"youtube"_s;
    dto.errorCode = u"botWall"_s;
    dto.cause = u"site_check"_s;
    dto.advice = u"try_later"_s;
    // Revision 2 corrected the cause, once site_change, and revision 3 the advice, once
    // update_app; which of them become lines depends on what was seen before.
    dto.corrections = {{2, u"cause"_s, u"site_change"_s}, {3, u"advice"_s, u"update_app"_s}};
    return dto;
}

// Members are built in this order and destroyed in reverse. The store opens in dir, and the
// notifier and recorder take what stands above them, so moving one up would use a member not yet
// built; the folder goes last.
struct RecorderFixture {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kSeenNow);
    std::shared_ptr<PreferenceStore> preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
    std::shared_ptr<SupportLocalNotifier> local = std::make_shared<SupportLocalNotifier>(SupportLocalNotifier::Parts{std::make_shared<SupportLocalRepository>(preferences), preferences, std::make_shared<ConversationDeletedHooks>(), clock});
    IncidentSeenRecorder recorder{local, clock, [](const IncidentDto&, const IncidentCorrectionDto& correction) {
                                      return u"was "_s + correction.was;
                                  }};

    QStringList correctionLines() const
    {
        QStringList old;
        for (const LocalLine& line : local->state().lines) {
            if (line.kind == LocalLineKind::correctionSeen)
                old << line.args.value(u"old"_s);
        }
        return old;
    }
};

} // namespace

class IncidentSeenRecorderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A first sight records the revision and has nothing to correct.
    void aFirstSightRecordsTheRevision()
    {
        RecorderFixture f;
        waitTask(f.recorder.record(seenIncident(3)));
        QVERIFY(f.correctionLines().isEmpty());
        // The fallback turns a missing record into plain mismatches below instead of reading an
        // empty optional.
        const IncidentSeen seen = f.local->state().seenIncident(u"inc-7"_s).value_or(IncidentSeen{});
        QCOMPARE(seen.rev, 3);
        QCOMPARE(seen.cause, u"site_check"_s);
        QCOMPARE(seen.at, kSeenNow);
    }

    // Only corrections of what the user saw are lines; the newer revision is
    // then seen, keeping the first sight's time, and nothing repeats.
    void correctionsOfWhatWasSeenAreWrittenOnce()
    {
        RecorderFixture f;
        const Instant firstSight = kSeenNow - std::chrono::hours(2);
        // The cause seen at revision 1 is the one revision 2 corrects, so that gives a line. The
        // advice seen was wait_for_fix, not update_app, so the correction of revision 3 gives
        // none.
        waitTask(f.local->markSeen(IncidentSeen{u"inc-7"_s, 1, u"site_change"_s, u"wait_for_fix"_s, false, firstSight}));
        // Two notes open at once: one recording runs.
        auto first = f.recorder.record(seenIncident(3));
        auto second = f.recorder.record(seenIncident(3));
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(f.correctionLines(), QStringList{u"was site_change"_s});
        QCOMPARE(f.local->state().seenIncident(u"inc-7"_s).value_or(IncidentSeen{}).rev, 3);
        // The clock stands at kSeenNow, so a time two hours earlier can only come from the first
        // record.
        QCOMPARE(f.local->state().seenIncident(u"inc-7"_s).value_or(IncidentSeen{}).at, firstSight);
        waitTask(f.recorder.record(seenIncident(3)));
        QCOMPARE(f.correctionLines().size(), 1);
    }
};

KORVEL_TEST_CLASS(IncidentSeenRecorderTest);

#include "tst_incident_seen_recorder.moc"
