#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel::test;

// Killed with -9 after a download that moves into the vault is committed,
// before its plain file goes, the next start marks the item as having kept
// its plain copy and leaves that copy where it was.
class VaultMovingInCommittedRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    // The commit's own step back to the everyday sync comes right after it.
    void killedAfterTheCommit() {
        ROAD_STEP(killWhileMovingIn(QStringLiteral("sql:before:PRAGMA synchronous = NORMAL:1"), true));
    }
};

KORVEL_TEST_CLASS(VaultMovingInCommittedRoadTest);

#include "tst_vault_moving_in_committed_road.moc"
