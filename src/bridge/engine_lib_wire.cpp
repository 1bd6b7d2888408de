/*
 * Turns the engine library's exported names into typed function pointers, with resolve as the
 * single path to them. Four methods call their entry point at once, while dispatcher, bufferNew
 * and bufferResize hand the pointer to the caller. Addresses are kept in one atomic slot per name.
 */
#include "bridge/engine_lib_wire.h"

#include "bridge/engine_exceptions.h"

namespace korvel::bridge {

EngineLibWire::EngineLibWire(ExternalLibrary library)
    : m_library(std::move(library)) {}

std::shared_ptr<EngineLibWire> EngineLibWire::fromExternalLibrary(ExternalLibrary library) {
    // std::make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<EngineLibWire>(new EngineLibWire(std::move(library)));
}

void* EngineLibWire::resolve(const char* name, std::atomic<void*>& slot, bool hint) const {
    // Threads that race past an empty slot look up the same name in the same library and store the
    // same address, so no lock is needed. A failed lookup stores nothing, and the next call tries
    // again.
    if (void* known = slot.load(std::memory_order_acquire)) {
        return known;
    }
    void* found = m_library.lookup(name);
    if (!found) {
        QString text = QStringLiteral("Failed to lookup symbol '%1'").arg(QString::fromLatin1(name));
        if (hint) {
            text += QStringLiteral(". The engine library may not be loaded correctly (opened by open(%1)).")
                        .arg(m_library.path());
        }
        throw BridgeLoadException(text);
    }
    slot.store(found, std::memory_order_release);
    return found;
}

int32_t EngineLibWire::contentHash() {
    return reinterpret_cast<KorvelContentHashFn>(resolve(wire::kEntryContentHash, m_contentHash, true))();
}

void EngineLibWire::registerPostReply(KorvelPostReplyFn post) {
    reinterpret_cast<KorvelRegisterPostReplyFn>(resolve(wire::kEntryRegisterPostReply, m_registerPost, true))(
        post);
}

void EngineLibWire::initDynamicInterface() {
    const auto init =
        reinterpret_cast<KorvelInitDynamicFn>(resolve(wire::kEntryInitDynamic, m_initDynamic, false));
    // Zero means accepted; any other answer becomes an exception.
    if (init(wire::kDynamicInterfaceVersion) != 0) {
        throw BridgeStateException(
            QStringLiteral("The engine library refused the bridge's interface version %1")
                .arg(wire::kDynamicInterfaceVersion));
    }
}

KorvelShutdownFn EngineLibWire::createShutdownCallback() {
    // The trailing call runs the entry point. Only that entry's address is cached, not the
    // callback it returns.
    return reinterpret_cast<KorvelCreateShutdownCallbackFn>(
        resolve(wire::kEntryCreateShutdownCallback, m_shutdown, false))();
}

KorvelDispatchFn EngineLibWire::dispatcher() {
    return reinterpret_cast<KorvelDispatchFn>(resolve(wire::kEntryDispatch, m_dispatch, false));
}

KorvelBufferNewFn EngineLibWire::bufferNew() {
    return reinterpret_cast<KorvelBufferNewFn>(resolve(wire::kEntryBufferNew, m_bufferNew, false));
}

KorvelBufferResizeFn EngineLibWire::bufferResize() {
    return reinterpret_cast<KorvelBufferResizeFn>(resolve(wire::kEntryBufferResize, m_bufferResize, false));
}

} // namespace korvel::bridge
