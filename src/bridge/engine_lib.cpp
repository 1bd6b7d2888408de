/*
 * Brings up the engine bridge from a loaded library and hands out its API. EngineLib::init binds
 * the wire, compares content hashes, builds the API over that wire and installs the hooks, then
 * publishes wire and API together under m_mutex. isInitialized and api read the same state under
 * that lock, and engineApi goes through the process-wide instance.
 */
#include "bridge/engine_lib.h"

#include "bridge/engine_call_handler.h"
#include "bridge/engine_exceptions.h"
#include "bridge/engine_lib_api_impl.h"
#include "bridge/engine_lib_wire.h"
#include "engine/wire/engine_operation.h"

#include <cstdlib>

namespace korvel::bridge {

namespace {
// Engines whose shutdown callback runs at exit; a library is registered
// once however often it is bound.
void registerShutdownOnce(KorvelShutdownFn shutdown) {
    static std::mutex mutex;
    static std::vector<KorvelShutdownFn> registered;
    static bool hooked = false;
    std::lock_guard lock(mutex);
    // A null callback is ignored, and one already in the list is not added again.
    if (!shutdown || std::find(registered.begin(), registered.end(), shutdown) != registered.end()) {
        return;
    }
    registered.push_back(shutdown);
    if (!hooked) {
        hooked = true;
        // One handler walks the whole list, so callbacks registered later are covered too. The
        // vector is constructed before this registration, so the handler runs before it is
        // destroyed.
        std::atexit([] {
            for (auto fn : registered) {
                fn();
            }
        });
    }
}
} // namespace

EngineLib& EngineLib::instance() {
    return *shared();
}

const std::shared_ptr<EngineLib>& EngineLib::shared() {
    static const auto lib = std::make_shared<EngineLib>();
    return lib;
}

QCoro::Task<> EngineLib::init(ExternalLibrary library) {
    if (isInitialized()) {
        throw AlreadyInitializedException(
            QStringLiteral("Should not initialize the engine bridge twice: it is already initialized"));
    }
    auto wire = EngineLibWire::fromExternalLibrary(std::move(library));
    const int32_t engineHash = wire->contentHash();
    // Checked before any hook is registered; a mismatch leaves m_api empty, so isInitialized stays
    // false.
    if (engineHash != wire::kContentHash) {
        throw BridgeStateException(
            QStringLiteral("Content hash on the app side (%1) differs from the engine library "
                           "(%2): the two sides are out of sync. Rebuild both from one source.")
                .arg(wire::kContentHash)
                .arg(engineHash));
    }
    auto api = std::make_shared<EngineLibApiImpl>(wire);
    wire->registerPostReply(&EngineCallHandler::postReply);
    wire->initDynamicInterface();
    registerShutdownOnce(wire->createShutdownCallback());
    {
        std::lock_guard lock(m_mutex);
        // Checked again because the first test released the lock: two overlapping calls can both
        // pass it, and only the first to get here may publish.
        if (m_api) {
            throw AlreadyInitializedException(
                QStringLiteral("Should not initialize the engine bridge twice: it is already initialized"));
        }
        m_wire = std::move(wire);
        m_api = std::move(api);
    }
    co_return;
}

bool EngineLib::isInitialized() const {
    std::lock_guard lock(m_mutex);
    return m_api != nullptr;
}

EngineLibApi& EngineLib::api() const {
    std::lock_guard lock(m_mutex);
    if (!m_api) {
        throw BridgeStateException(
            QStringLiteral("The engine bridge has not been initialized. Call EngineLib::init first."));
    }
    // The reference is used after the lock is released. That holds because m_api is never reset
    // once set.
    return *m_api;
}

EngineLibApi& engineApi() {
    return EngineLib::instance().api();
}

} // namespace korvel::bridge
