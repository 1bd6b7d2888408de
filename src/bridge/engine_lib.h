#pragma once

#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"
#include "bridge/external_library.h"

#include <QCoroTask>
#include <memory>
#include <mutex>

namespace korvel::bridge {

class EngineLibWire;

// The entry point of the bridge: one per process (`instance()`), empty until
// init succeeds and never cleared afterwards. Tests build their own.
class EngineLib final : public EngineApiSource {
public:
    EngineLib() = default;
    EngineLib(const EngineLib&) = delete;
    EngineLib& operator=(const EngineLib&) = delete;

    static EngineLib& instance();
    // The same process-wide bridge, for the parts that keep it.
    static const std::shared_ptr<EngineLib>& shared();

    // Binds the library's entry points, checks its content hash against this
    // build's, registers the reply and shutdown hooks and keeps the API.
    // Fails with BridgeStateException on a second call ("already
    // initialized") or a hash mismatch, BridgeLoadException for a missing
    // entry point.
    QCoro::Task<> init(ExternalLibrary library);

    bool isInitialized() const;
    // Throws BridgeStateException while the bridge is not initialised.
    EngineLibApi& api() const override;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<EngineLibApi> m_api;
    std::shared_ptr<EngineLibWire> m_wire;
};

// The API of EngineLib::instance(); throws while it is not initialised.
EngineLibApi& engineApi();

} // namespace korvel::bridge
