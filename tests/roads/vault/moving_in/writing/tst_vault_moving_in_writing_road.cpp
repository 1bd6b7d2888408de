#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel::test;

// Killed with -9 while the object of a download that moves into the vault
// is written, the next start runs the move again and leaves no plain file.
class VaultMovingInWritingRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    void killedWhileTheObjectIsWritten() {
        ROAD_STEP(killWhileMovingIn(QStringLiteral("wal:after:.vlt.tmp:2"), false));
    }
};

KORVEL_TEST_CLASS(VaultMovingInWritingRoadTest);

#include "tst_vault_moving_in_writing_road.moc"
