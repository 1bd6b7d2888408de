/*
 * Awaits the engine's answer and throws on a mismatch.
 */
#include "bridge/native_bridge_abi.h"

#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib.h"
#include "core/config/build_info.h"

namespace korvel::bridge {

QCoro::Task<> verifyNativeBridgeAbi(EngineLibApi& api, QString expected) {
    // Only the answer is trimmed: "abc\n" matches an expected "abc", but padding in expected would
    // not match.
    const QString answer = (co_await api.nativeBridgeAbi()).trimmed();
    if (answer != expected) {
        throw NativeBridgeMismatch(answer, expected);
    }
}

QCoro::Task<> verifyNativeBridgeAbi() {
    co_await verifyNativeBridgeAbi(engineApi(), BuildInfo::buildId());
}

} // namespace korvel::bridge
