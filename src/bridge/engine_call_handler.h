#pragma once

#include "bridge/engine_lib_wire.h"

#include <QByteArray>
#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel::wire {
class ByteWriter;
}

namespace korvel::bridge {

// Sends calls to the engine's dispatcher and completes each on the caller's
// event loop when its one reply arrives on its port.
class EngineCallHandler final {
public:
    explicit EngineCallHandler(std::shared_ptr<EngineLibWire> wire);

    // Encodes the arguments straight into a buffer the library allocates,
    // hands it over with the operation id and a fresh reply port, and answers
    // the raw reply (status byte and payload).
    QCoro::Task<QByteArray> call(int32_t operation, const std::function<void(wire::ByteWriter&)>& encode);

    // The function the library posts replies through (process-wide).
    static bool postReply(int64_t port, const uint8_t* bytes, int32_t length);

private:
    std::shared_ptr<EngineLibWire> m_wire;
};

} // namespace korvel::bridge
