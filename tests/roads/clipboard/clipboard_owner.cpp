/*
 * Owns the X11 CLIPBOARD selection from a window of its own and serves requests for it on a
 * background thread. The constructor does the whole setup on the caller's thread, then starts the
 * loop, which notes each request's property name and, if answering is on, replies to it. The
 * offered values are fixed before the thread starts and need no lock; the list of noted properties
 * is shared with the caller under the mutex.
 */
#include "clipboard_owner.h"

#include <QList>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace korvel::test {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

} // namespace

ClipboardOwner::ClipboardOwner(const QString& display, const ClipboardTargets& targets, bool answers)
    : m_connection(xcb_connect(display.toUtf8().constData(), nullptr))
    , m_answers(answers) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Never mapped: the window exists only to own the selection and have requests sent to it.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    for (auto it = targets.cbegin(); it != targets.cend(); ++it)
        m_values.insert(internAtom(m_connection, it.key().constData()), it.value());
    m_targets = internAtom(m_connection, "TARGETS");
    xcb_set_selection_owner(m_connection, m_window, internAtom(m_connection, "CLIPBOARD"), XCB_CURRENT_TIME);
    // A round trip: the selection is ours before the test reads it.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    // Started last, since the loop reads the connection, the values and the TARGETS atom.
    m_thread = std::thread([this] { serve(); });
}

ClipboardOwner::~ClipboardOwner() {
    // The loop uses the connection until it is joined, so disconnecting comes last.
    m_stop = true;
    m_thread.join();
    xcb_disconnect(m_connection);
}

QByteArrayList ClipboardOwner::askedInto() const {
    const std::lock_guard lock(m_mutex);
    return m_askedInto;
}

QByteArray ClipboardOwner::atomName(xcb_atom_t atom) const {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

void ClipboardOwner::serve() {
    while (!m_stop) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
        if (!event) {
            // The 20 ms limit lets the loop see m_stop even when no event arrives.
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&descriptor, 1, 20);
            continue;
        }
        // The top bit marks an event sent by another client; masking it off turns 158 into 30, a
        // selection request.
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
            const auto& request = *reinterpret_cast<const xcb_selection_request_event_t*>(event);
            // Looking up the name waits for the server, so it is done before taking the lock.
            const QByteArray property = atomName(request.property);
            {
                const std::lock_guard lock(m_mutex);
                m_askedInto << property;
            }
            if (m_answers)
                answer(request);
        }
        std::free(event);
    }
}

void ClipboardOwner::answer(const xcb_selection_request_event_t& request) {
    xcb_atom_t property = request.property;
    if (request.target == m_targets) {
        QList<xcb_atom_t> offered = m_values.keys();
        offered << m_targets;
        // The length counts 32-bit items, not bytes: one value plus TARGETS itself makes 2.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, uint32_t(offered.size()), offered.constData());
    } else if (m_values.contains(request.target)) {
        const QByteArray value = m_values.value(request.target);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target,
                            8, uint32_t(value.size()), value.constData());
    } else {
        // A notify without a property tells the requestor that this target is refused.
        property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    // Requests are buffered, so without a flush the requestor could go on waiting while the loop
    // polls.
    xcb_flush(m_connection);
}

} // namespace korvel::test
