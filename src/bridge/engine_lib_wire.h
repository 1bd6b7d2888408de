#pragma once

#include "bridge/external_library.h"
#include "engine/wire/engine_entry_points.h"

#include <atomic>
#include <memory>

namespace korvel::bridge {

// The binding to the engine library's entry points. Each is looked up by
// name at its first use; a missing one fails with BridgeLoadException.
class EngineLibWire final {
public:
    static std::shared_ptr<EngineLibWire> fromExternalLibrary(ExternalLibrary library);

    int32_t contentHash();
    void registerPostReply(KorvelPostReplyFn post);
    void initDynamicInterface();
    KorvelShutdownFn createShutdownCallback();
    KorvelDispatchFn dispatcher();
    KorvelBufferNewFn bufferNew();
    KorvelBufferResizeFn bufferResize();

    const ExternalLibrary& library() const { return m_library; }

private:
    explicit EngineLibWire(ExternalLibrary library);
    // `hint` adds how the library was opened to the error text.
    void* resolve(const char* name, std::atomic<void*>& slot, bool hint) const;

    ExternalLibrary m_library;
    mutable std::atomic<void*> m_dispatch{nullptr};
    mutable std::atomic<void*> m_bufferNew{nullptr};
    mutable std::atomic<void*> m_bufferResize{nullptr};
    mutable std::atomic<void*> m_contentHash{nullptr};
    mutable std::atomic<void*> m_registerPost{nullptr};
    mutable std::atomic<void*> m_initDynamic{nullptr};
    mutable std::atomic<void*> m_shutdown{nullptr};
};

} // namespace korvel::bridge
