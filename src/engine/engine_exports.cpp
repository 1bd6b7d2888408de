// The C entry points of the library: buffers, the content hash, the reply
// hook, the shutdown callback and the call dispatcher.
#include "engine/common/engine_error.h"
#include "engine/common/work_pool.h"
#include "engine/engine_operations.h"
#include "engine/engine_state.h"
#include "engine/wire/engine_entry_points.h"
#include "engine/wire/engine_operation.h"
#include "engine/wire/wire_error.h"

#include <cstdlib>
#include <memory>

#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))

using namespace korvel;
using namespace korvel::engine;

namespace {

struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
};

void reply(int64_t port, wire::ReplyStatus status, const std::string& payloadText,
           const wire::ByteWriter* result) {
    wire::ByteWriter message;
    message.u8(static_cast<uint8_t>(status));
    if (result) {
        const auto bytes = result->bytes();
        // Copy the result after the status byte.
        for (char c : bytes) {
            message.u8(static_cast<uint8_t>(c));
        }
    } else if (status != wire::ReplyStatus::success) {
        message.text(payloadText);
    }
    if (const auto post = engineState().post.load()) {
        post(port, message.data(), message.length());
    }
}

// Runs `body`, which replies itself when it succeeds; what it throws is
// replied here as an error or a panic.
template <class Body> void guarded(int32_t operation, int64_t port, Body body) {
    std::string failure;
    bool panic = false;
    bool repeated = false;
    try {
        body();
        return;
    } catch (const AlreadyInitializedError& error) {
        failure = error.description();
        panic = declaresNoError(operation);
        repeated = true;
    } catch (const EngineError& error) {
        failure = error.description();
        panic = declaresNoError(operation);
    } catch (const wire::WireError& error) {
        failure =
            std::string("Invalid arguments for operation ") + std::to_string(operation) + ": " + error.what();
        panic = declaresNoError(operation);
    } catch (const std::exception& error) {
        failure = error.what();
        panic = true;
    } catch (...) {
        failure = "unknown panic";
        panic = true;
    }
    if (panic) {
        writePanicReport(operation, failure);
    }
    const auto status = panic      ? wire::ReplyStatus::panic
                        : repeated ? wire::ReplyStatus::alreadyInitialized
                                   : wire::ReplyStatus::error;
    reply(port, status, failure, nullptr);
}

void answer(int32_t operation, int64_t port, std::unique_ptr<uint8_t, FreeDeleter> buffer, int32_t length) {
    guarded(operation, port, [&] {
        wire::ByteReader args(buffer.get(), static_cast<size_t>(length < 0 ? 0 : length));
        wire::ByteWriter result;
        runOperation(operation, args, result);
        buffer.reset();
        reply(port, wire::ReplyStatus::success, {}, &result);
    });
}

void answerOnEvent(int32_t operation, int64_t port, std::unique_ptr<uint8_t, FreeDeleter> buffer, int32_t length) {
    guarded(operation, port, [&] {
        wire::ByteReader args(buffer.get(), static_cast<size_t>(length < 0 ? 0 : length));
        runOnEvent(operation, args, [port](const std::function<void(wire::ByteWriter&)>& writeResult) {
            wire::ByteWriter result;
            writeResult(result);
            reply(port, wire::ReplyStatus::success, {}, &result);
        });
    });
}

// Calls that do not answer inline: extraction and hashing may take long, so
// several run side by side, but never more than this many threads at once.
constexpr size_t kCallThreads = 16;

// Never destroyed, like the engine state: a call may still run while the process exits.
WorkPool& callPool() {
    static auto* pool = new WorkPool(kCallThreads);
    return *pool;
}

void shutdownEngine() {
    auto& state = engineState();
    state.processes.shutdown();
    state.downloads.shutdown();
    state.daemon.shutdown();
}

} // namespace

KORVEL_EXPORT uint8_t* korvel_engine_buffer_new(int32_t capacity) {
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity > 0 ? capacity : 1)));
}

KORVEL_EXPORT uint8_t* korvel_engine_buffer_resize(uint8_t* buffer, int32_t capacity) {
    return static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(capacity > 0 ? capacity : 1)));
}

KORVEL_EXPORT int32_t korvel_engine_content_hash(void) {
    return wire::kContentHash;
}

KORVEL_EXPORT void korvel_engine_register_post_reply(KorvelPostReplyFn post) {
    engineState().post.store(post);
}

KORVEL_EXPORT int32_t korvel_engine_init_dynamic(int32_t version) {
    return version == wire::kDynamicInterfaceVersion ? 0 : -1;
}

KORVEL_EXPORT KorvelShutdownFn korvel_engine_create_shutdown_callback(void) {
    return shutdownEngine;
}

KORVEL_EXPORT void korvel_engine_dispatch(int32_t operation, int64_t port, uint8_t* buffer, int32_t capacity,
                                          int32_t length) {
    std::unique_ptr<uint8_t, FreeDeleter> owned(buffer);
    // Never read past what was handed over, nor from no buffer at all.
    if (length > capacity) {
        length = capacity;
    }
    if (!buffer) {
        length = 0;
    }
    if (answersOnEvent(operation)) {
        answerOnEvent(operation, port, std::move(owned), length);
        return;
    }
    if (answersInline(operation)) {
        answer(operation, port, std::move(owned), length);
        return;
    }
    auto shared = std::make_shared<std::unique_ptr<uint8_t, FreeDeleter>>(std::move(owned));
    // The call pool is never shut down, so it always takes the call.
    [[maybe_unused]] const bool queued =
        callPool().post([operation, port, length, shared] { answer(operation, port, std::move(*shared), length); });
}
