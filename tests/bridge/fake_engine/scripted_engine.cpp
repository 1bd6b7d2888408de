// An engine library for tests: every entry point of the real one, with
// replies set by the test per operation and the last call kept for reading.
#include "engine/wire/engine_entry_points.h"
#include "engine/wire/engine_operation.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// C linkage keeps the names unmangled, so they can be looked up as plain strings, and default
// visibility exports them even in a build that hides symbols.
#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Guards the four values below, which dispatch and the test controls may touch from different
// threads.
std::mutex g_mutex;
std::map<int32_t, std::vector<uint8_t>> g_replies; // -1: any operation
KorvelPostReplyFn g_post = nullptr;
int32_t g_lastOperation = 0;
std::vector<uint8_t> g_lastArguments;

void noShutdown() {}
} // namespace

// Buffers come from malloc because resize uses realloc on them and dispatch ends them with free;
// the three must change together.
KORVEL_EXPORT uint8_t* korvel_engine_buffer_new(int32_t capacity) {
    return static_cast<uint8_t*>(std::malloc(static_cast<size_t>(capacity)));
}

KORVEL_EXPORT uint8_t* korvel_engine_buffer_resize(uint8_t* buffer, int32_t capacity) {
    return static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(capacity)));
}

KORVEL_EXPORT int32_t korvel_engine_content_hash(void) {
#ifdef KORVEL_FAKE_WRONG_HASH
    // XOR with a non-zero constant always gives another value than the real hash, whatever that
    // is.
    return korvel::wire::kContentHash ^ 0x5a5a;
#else
    return korvel::wire::kContentHash;
#endif
}

#ifndef KORVEL_FAKE_NO_POST_HOOK
// Left out under KORVEL_FAKE_NO_POST_HOOK, so that looking up this name fails.
KORVEL_EXPORT void korvel_engine_register_post_reply(KorvelPostReplyFn post) {
    std::lock_guard lock(g_mutex);
    g_post = post;
}
#endif

KORVEL_EXPORT int32_t korvel_engine_init_dynamic(int32_t) {
    return 0;
}

KORVEL_EXPORT KorvelShutdownFn korvel_engine_create_shutdown_callback(void) {
    return noShutdown;
}

// Takes over `buffer`: its bytes are copied under the lock and it is freed here, so the caller
// must not use it again.
KORVEL_EXPORT void korvel_engine_dispatch(int32_t operation, int64_t port, uint8_t* buffer, int32_t,
                                          int32_t length) {
    std::vector<uint8_t> reply;
    KorvelPostReplyFn post;
    {
        std::lock_guard lock(g_mutex);
        g_lastOperation = operation;
        g_lastArguments.assign(buffer, buffer + length);
        auto it = g_replies.find(operation);
        if (it == g_replies.end()) {
            // A reply set for the operation itself wins, then the one under -1, then a single 0
            // byte, which is a bare success.
            it = g_replies.find(-1);
        }
        reply = it == g_replies.end() ? std::vector<uint8_t>{0} : it->second;
        post = g_post;
    }
    std::free(buffer);
    // Posts after the lock is released, because the callback may call back into this library and
    // the mutex is not recursive. The reply is a local copy, valid only during the call.
    if (post) {
        post(port, reply.data(), static_cast<int32_t>(reply.size()));
    }
}

// Test controls.
KORVEL_EXPORT void korvel_test_set_reply(int32_t operation, const uint8_t* bytes, int32_t length) {
    std::lock_guard lock(g_mutex);
    // Replaces an earlier reply and stays in force for every later call until cleared; length 0
    // gives an empty reply.
    g_replies[operation].assign(bytes, bytes + length);
}

KORVEL_EXPORT void korvel_test_clear_replies(void) {
    std::lock_guard lock(g_mutex);
    g_replies.clear();
}

// Returns the full size even when `capacity` is smaller, so a caller can ask with 0 first and then
// fetch. `operation` is always written and must not be null.
KORVEL_EXPORT int32_t korvel_test_last_call(int32_t* operation, uint8_t* out, int32_t capacity) {
    std::lock_guard lock(g_mutex);
    *operation = g_lastOperation;
    const auto n = static_cast<int32_t>(g_lastArguments.size());
    // Asked for the size only, `out` is null: memcpy must not see it even for no bytes.
    const auto copied = std::min(n, capacity);
    if (copied > 0) {
        std::memcpy(out, g_lastArguments.data(), static_cast<size_t>(copied));
    }
    return n;
}
