// The libmpv functions the player calls, defined by this program so that
// nothing links libmpv: each one opens the library on its first call (see
// MpvLibrary) and hands its arguments on. A call to an `mpv_*` function not
// listed here fails to link; it gets a forwarder of its own.
#include "features/player/data/mpv_library.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <type_traits>

namespace korvel {

namespace {

// The library's own `Own`, looked up once by name. Without the library the
// forwarder answers as libmpv answers an unusable handle: an error code or
// nothing. No handle exists then, as `mpv_create` answered none.
template <auto Own> struct Forward;

template <class R, class... Args, R (*Own)(Args...)> struct Forward<Own> {
    static R call(const char* name, Args... args) {
        static const auto real = reinterpret_cast<R (*)(Args...)>(MpvLibrary::process().symbol(name));
        if (real)
            return real(args...);
        if constexpr (std::is_same_v<R, int>)
            return MPV_ERROR_UNINITIALIZED;
        else if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

} // namespace

} // namespace korvel

// The library's function of the forwarder's own name, with its arguments.
#define KORVEL_MPV_FORWARD(function, ...)                                                                    \
    korvel::Forward<&function>::call(#function __VA_OPT__(, ) __VA_ARGS__)

extern "C" {

const char* mpv_error_string(int error) {
    return KORVEL_MPV_FORWARD(mpv_error_string, error);
}

void mpv_free(void* data) {
    KORVEL_MPV_FORWARD(mpv_free, data);
}

mpv_handle* mpv_create() {
    return KORVEL_MPV_FORWARD(mpv_create);
}

int mpv_initialize(mpv_handle* ctx) {
    return KORVEL_MPV_FORWARD(mpv_initialize, ctx);
}

void mpv_terminate_destroy(mpv_handle* ctx) {
    KORVEL_MPV_FORWARD(mpv_terminate_destroy, ctx);
}

int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data) {
    return KORVEL_MPV_FORWARD(mpv_set_option_string, ctx, name, data);
}

int mpv_command(mpv_handle* ctx, const char** args) {
    return KORVEL_MPV_FORWARD(mpv_command, ctx, args);
}

int mpv_command_async(mpv_handle* ctx, uint64_t reply_userdata, const char** args) {
    return KORVEL_MPV_FORWARD(mpv_command_async, ctx, reply_userdata, args);
}

int mpv_set_property(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
    return KORVEL_MPV_FORWARD(mpv_set_property, ctx, name, format, data);
}

int mpv_set_property_string(mpv_handle* ctx, const char* name, const char* data) {
    return KORVEL_MPV_FORWARD(mpv_set_property_string, ctx, name, data);
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format,
                           void* data) {
    return KORVEL_MPV_FORWARD(mpv_set_property_async, ctx, reply_userdata, name, format, data);
}

int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data) {
    return KORVEL_MPV_FORWARD(mpv_get_property, ctx, name, format, data);
}

char* mpv_get_property_string(mpv_handle* ctx, const char* name) {
    return KORVEL_MPV_FORWARD(mpv_get_property_string, ctx, name);
}

int mpv_observe_property(mpv_handle* mpv, uint64_t reply_userdata, const char* name, mpv_format format) {
    return KORVEL_MPV_FORWARD(mpv_observe_property, mpv, reply_userdata, name, format);
}

int mpv_request_log_messages(mpv_handle* ctx, const char* min_level) {
    return KORVEL_MPV_FORWARD(mpv_request_log_messages, ctx, min_level);
}

mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout) {
    return KORVEL_MPV_FORWARD(mpv_wait_event, ctx, timeout);
}

void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d) {
    KORVEL_MPV_FORWARD(mpv_set_wakeup_callback, ctx, cb, d);
}

void mpv_free_node_contents(mpv_node* node) {
    KORVEL_MPV_FORWARD(mpv_free_node_contents, node);
}

int mpv_render_context_create(mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params) {
    return KORVEL_MPV_FORWARD(mpv_render_context_create, res, mpv, params);
}

void mpv_render_context_set_update_callback(mpv_render_context* ctx, mpv_render_update_fn callback,
                                            void* callback_ctx) {
    KORVEL_MPV_FORWARD(mpv_render_context_set_update_callback, ctx, callback, callback_ctx);
}

uint64_t mpv_render_context_update(mpv_render_context* ctx) {
    return KORVEL_MPV_FORWARD(mpv_render_context_update, ctx);
}

int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params) {
    return KORVEL_MPV_FORWARD(mpv_render_context_render, ctx, params);
}

void mpv_render_context_free(mpv_render_context* ctx) {
    KORVEL_MPV_FORWARD(mpv_render_context_free, ctx);
}

} // extern "C"

#undef KORVEL_MPV_FORWARD
