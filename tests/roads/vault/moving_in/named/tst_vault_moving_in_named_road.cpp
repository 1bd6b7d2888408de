#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel::test;

// Killed with -9 once the object of a download that moves into the vault
// has its name, the next start runs the move again and leaves no plain file.
class VaultMovingInNamedRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    void killedOnceTheObjectIsNamed() {
        ROAD_STEP(killWhileMovingIn(QStringLiteral("publish:after:{objects}:1"), false));
    }
};

KORVEL_TEST_CLASS(VaultMovingInNamedRoadTest);

#include "tst_vault_moving_in_named_road.moc"
