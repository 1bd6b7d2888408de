#pragma once

#include <cstdint>

// The C entry points of the engine library, looked up by name. The app and
// the engine (and the test libraries) share these declarations.
extern "C" {
// Posts one reply message to a reply port; the bytes are copied before it
// returns. Answers false when the port is unknown or already answered.
typedef bool (*KorvelPostReplyFn)(int64_t port, const uint8_t* bytes, int32_t length);
typedef void (*KorvelShutdownFn)(void);

typedef void (*KorvelDispatchFn)(int32_t operation, int64_t port, uint8_t* buffer, int32_t capacity,
                                 int32_t length);
typedef uint8_t* (*KorvelBufferNewFn)(int32_t capacity);
typedef uint8_t* (*KorvelBufferResizeFn)(uint8_t* buffer, int32_t capacity);
typedef int32_t (*KorvelContentHashFn)(void);
typedef void (*KorvelRegisterPostReplyFn)(KorvelPostReplyFn post);
typedef int32_t (*KorvelInitDynamicFn)(int32_t version);
typedef KorvelShutdownFn (*KorvelCreateShutdownCallbackFn)(void);
}

namespace korvel::wire {

inline constexpr const char* kEntryDispatch = "korvel_engine_dispatch";
inline constexpr const char* kEntryBufferNew = "korvel_engine_buffer_new";
inline constexpr const char* kEntryBufferResize = "korvel_engine_buffer_resize";
inline constexpr const char* kEntryContentHash = "korvel_engine_content_hash";
inline constexpr const char* kEntryRegisterPostReply = "korvel_engine_register_post_reply";
inline constexpr const char* kEntryInitDynamic = "korvel_engine_init_dynamic";
inline constexpr const char* kEntryCreateShutdownCallback = "korvel_engine_create_shutdown_callback";

// Version of this entry-point set, checked by the dynamic interface set-up.
inline constexpr int32_t kDynamicInterfaceVersion = 1;
// Initial capacity of an argument buffer.
inline constexpr int32_t kInitialBufferCapacity = 8;

} // namespace korvel::wire
