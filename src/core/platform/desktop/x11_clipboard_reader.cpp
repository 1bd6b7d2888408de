/*
 * Reads the clipboard's text over an X connection of its own, so a slow owner holds up a worker
 * thread and not the caller's. The public readText queues a job on a pool of one thread; the job
 * asks the owner for its list of formats, then for a password hint if offered, then for the text.
 * Each request goes through convert, which waits for the owner's answer and takes the value from a
 * property on a hidden window, in parts if the owner sends it so. One deadline covers all waits
 * for the owner within a read.
 */
#include "core/platform/desktop/x11_clipboard_reader.h"

#include "core/logging/app_logger.h"
#include "core/platform/desktop/xcb_reply.h"

#include <QDeadlineTimer>
#include <QList>
#include <QtConcurrent/QtConcurrentRun>
#include <poll.h>
#include <qcorofuture.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace korvel {

namespace {

// A text that needs more is no link list a person pasted.
constexpr quint32 kMaxTextBytes = 16u * 1024u * 1024u;

} // namespace

// The connection and the hidden window that selection answers come to; used
// by the reader's thread only.
class X11ClipboardReader::Connection final {
public:
    explicit Connection(xcb_connection_t* connection)
        : m_connection(connection) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Parts of an incremental transfer are announced by property changes, which the server
        // reports only to a window that selects them. The answer to a conversion needs no such
        // mask.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        m_clipboard = atom("CLIPBOARD");
        m_targets = atom("TARGETS");
        m_utf8 = atom("UTF8_STRING");
        m_incr = atom("INCR");
        m_hint = atom("x-kde-passwordManagerHint");
        m_property = atom("KORVEL_CLIPBOARD");
        xcb_flush(m_connection);
    }
    ~Connection() { xcb_disconnect(m_connection); }

    // None stands for an owner that does not answer, a secret, and a clipboard without text alike.
    // The requests share the bound, so time spent on the formats is no longer there for the text.
    std::optional<QString> readText(const QDeadlineTimer& bound) {
        dropPendingEvents();
        const std::optional<QByteArray> offered = convert(m_targets, bound);
        if (!offered)
            return std::nullopt;
        QList<xcb_atom_t> targets;
        // The value is a packed row of 4-byte atoms, and an incomplete one at the end is ignored:
        // 10 bytes give two atoms.
        for (qsizetype at = 0; at + qsizetype(sizeof(xcb_atom_t)) <= offered->size(); at += sizeof(xcb_atom_t))
            targets << *reinterpret_cast<const xcb_atom_t*>(offered->constData() + at);
        if (targets.contains(m_hint)) {
            const std::optional<QByteArray> hint = convert(m_hint, bound);
            // A hint that is offered but cannot be read counts as secret.
            if (!hint || hint->trimmed() == "secret")
                return std::nullopt;
        }
        // UTF-8 comes first because STRING is Latin-1 and cannot hold most scripts.
        if (targets.contains(m_utf8)) {
            const std::optional<QByteArray> text = convert(m_utf8, bound);
            return text ? std::optional<QString>(QString::fromUtf8(*text)) : std::nullopt;
        }
        if (targets.contains(XCB_ATOM_STRING)) {
            const std::optional<QByteArray> text = convert(XCB_ATOM_STRING, bound);
            return text ? std::optional<QString>(QString::fromLatin1(*text)) : std::nullopt;
        }
        return std::nullopt;
    }

private:
    xcb_atom_t atom(const char* name) {
        const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Answers to an earlier read that gave up must not pass for this one's.
    void dropPendingEvents() {
        while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        }
    }

    // The next event, or none once the bound has passed or the connection broke.
    XcbReply<xcb_generic_event_t> nextEvent(const QDeadlineTimer& bound) {
        // The queue is looked at before the socket, since xcb may already have read an event while
        // fetching a reply, and poll would then wait for bytes that are not coming. The result of
        // poll is not needed: after a wakeup, a timeout or an interruption the loop checks
        // everything again.
        for (;;) {
            if (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)})
                return event;
            if (xcb_connection_has_error(m_connection) || bound.hasExpired())
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, int(std::max<qint64>(1, bound.remainingTime())));
        }
    }

    // Takes the property's value, deleting it, which tells an owner sending
    // in increments to send the next part. Its type goes to `type`.
    std::optional<QByteArray> takeProperty(xcb_atom_t* type) {
        // The length counts 4-byte units, so 16 MiB is asked for as 4194304. Bytes remaining after
        // that mean the value is over the limit, and the server then keeps the property despite
        // the delete flag.
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTextBytes / 4),
            nullptr));
        if (!reply || reply->bytes_after > 0)
            return std::nullopt;
        *type = reply->type;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    }

    // Asks the owner to store the clipboard in the form `target` in the window's property, then
    // waits for the notice that it has.
    std::optional<QByteArray> convert(xcb_atom_t target, const QDeadlineTimer& bound) {
        xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
        for (;;) {
            const XcbReply<xcb_generic_event_t> event = nextEvent(bound);
            if (!event)
                return std::nullopt;
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            // The target is compared too, so a late answer for another format is passed over.
            if (notify->requestor != m_window || notify->selection != m_clipboard || notify->target != target)
                continue;
            // The owner refused, or there is no owner.
            if (notify->property == XCB_ATOM_NONE)
                return std::nullopt;
            xcb_atom_t type = XCB_ATOM_NONE;
            std::optional<QByteArray> value = takeProperty(&type);
            // The value just taken was only an announcement. Taking it deleted the property, which
            // is the owner's sign to begin, so nothing more has to be sent before waiting for
            // parts.
            if (value && type == m_incr)
                return receiveIncrements(bound);
            return value;
        }
    }

    // The owner writes each part once the last was taken, and an empty part last.
    std::optional<QByteArray> receiveIncrements(const QDeadlineTimer& bound) {
        QByteArray whole;
        for (;;) {
            const XcbReply<xcb_generic_event_t> event = nextEvent(bound);
            if (!event)
                return std::nullopt;
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            // Deleting a part raises a property event as well; only a new value means there is
            // something to take.
            if (change->window != m_window || change->atom != m_property || change->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            xcb_atom_t type = XCB_ATOM_NONE;
            const std::optional<QByteArray> part = takeProperty(&type);
            // takeProperty bounds one part, this the sum of them. Parts of 100, 40 and 0 bytes
            // give a whole of 140.
            if (!part || quint32(whole.size() + part->size()) > kMaxTextBytes)
                return std::nullopt;
            if (part->isEmpty())
                return whole;
            whole += *part;
        }
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    xcb_atom_t m_hint = XCB_ATOM_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
};

std::unique_ptr<X11ClipboardReader> X11ClipboardReader::connect(const QByteArray& display,
                                                                std::chrono::milliseconds bound) {
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), nullptr);
    // xcb_connect returns an object even on failure, and that object must still be disconnected to
    // be freed.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11ClipboardReader>(
        new X11ClipboardReader(std::make_shared<Connection>(connection), bound));
}

X11ClipboardReader::X11ClipboardReader(std::shared_ptr<Connection> connection, std::chrono::milliseconds bound)
    : m_connection(std::move(connection))
    , m_bound(bound) {
    // One thread makes reads run one after another; two at once would share the window and
    // property and take each other's answers.
    m_thread.setMaxThreadCount(1);
}

// Blocks until the reads already handed to the pool have ended.
X11ClipboardReader::~X11ClipboardReader() { m_thread.waitForDone(); }

QCoro::Task<std::optional<QString>> X11ClipboardReader::readText() {
    // Captures the connection and the bound by value and not the reader, so the job holds its own
    // share of the connection.
    auto read = [connection = m_connection, bound = m_bound] {
        // Starts when the job runs, so time spent queued behind another read does not count.
        const QDeadlineTimer deadline(bound);
        std::optional<QString> text = connection->readText(deadline);
        // A refusal, a secret or a missing text format within the bound is an ordinary empty
        // result and is not logged.
        if (!text && deadline.hasExpired())
            appLogger().warning(QStringLiteral("Clipboard read given up: its owner gave no answer within %1 ms")
                                    .arg(bound.count()));
        return text;
    };
    QFuture<std::optional<QString>> reading = QtConcurrent::run(&m_thread, std::move(read));
    co_return co_await std::move(reading);
}

} // namespace korvel
