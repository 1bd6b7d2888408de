#include "bridge/engine_call_handler.h"

#include "engine/wire/byte_writer.h"

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <coroutine>
#include <mutex>
#include <unordered_map>

namespace korvel::bridge {

namespace {

struct PendingReply {
    std::coroutine_handle<> waiter;
    QObject* context = nullptr;
    QByteArray reply;
};

// Ports are process-wide: the library posts through one plain function.
struct PortTable {
    std::mutex mutex;
    std::unordered_map<int64_t, std::shared_ptr<PendingReply>> pending;
    std::atomic<int64_t> nextPort{1};
};

PortTable& ports() {
    static auto* table = new PortTable();
    return *table;
}

// One object per thread that makes calls; replies resume there.
QObject* threadContext() {
    thread_local QObject* context = new QObject();
    return context;
}

struct ReplyAwaiter {
    int32_t operation;
    KorvelDispatchFn dispatch;
    wire::ByteWriter* args;
    std::shared_ptr<PendingReply> state = std::make_shared<PendingReply>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) {
        state->waiter = waiter;
        state->context = threadContext();
        auto& table = ports();
        const int64_t port = table.nextPort.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(table.mutex);
            table.pending.emplace(port, state);
        }
        // The buffer belongs to the library from here on.
        const int32_t capacity = args->capacity();
        const int32_t length = args->length();
        dispatch(operation, port, args->release(), capacity, length);
    }
    QByteArray await_resume() { return std::move(state->reply); }
};

} // namespace

EngineCallHandler::EngineCallHandler(std::shared_ptr<EngineLibWire> wire)
    : m_wire(std::move(wire)) {}

bool EngineCallHandler::postReply(int64_t port, const uint8_t* bytes, int32_t length) {
    std::shared_ptr<PendingReply> state;
    {
        auto& table = ports();
        std::lock_guard lock(table.mutex);
        const auto it = table.pending.find(port);
        if (it == table.pending.end()) {
            return false;
        }
        state = std::move(it->second);
        table.pending.erase(it);
    }
    state->reply = QByteArray(reinterpret_cast<const char*>(bytes), length < 0 ? 0 : length);
    // Always through the event loop, also when the library answers inside
    // the dispatch call itself.
    QMetaObject::invokeMethod(
        state->context, [state] { state->waiter.resume(); }, Qt::QueuedConnection);
    return true;
}

QCoro::Task<QByteArray> EngineCallHandler::call(int32_t operation,
                                                const std::function<void(wire::ByteWriter&)>& encode) {
    const auto bufferNew = m_wire->bufferNew();
    const auto resize = m_wire->bufferResize();
    const auto dispatch = m_wire->dispatcher();
    wire::ByteWriter args(bufferNew(wire::kInitialBufferCapacity), wire::kInitialBufferCapacity, resize);
    if (encode) {
        encode(args);
    }
    // A named awaiter: GCC 12 destroys a temporary co_await operand twice.
    ReplyAwaiter awaiter{operation, dispatch, &args};
    co_return co_await std::move(awaiter);
}

} // namespace korvel::bridge
