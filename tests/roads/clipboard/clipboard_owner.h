#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <xcb/xcb.h>

namespace korvel::test {

// Each target a clipboard owner offers and its value.
using ClipboardTargets = QMap<QByteArray, QByteArray>;

// A program holding the CLIPBOARD selection on a connection of its own. It
// answers for the targets it is given, or, when `answers` is false, takes the
// selection and never answers a request, as a hung owner does. Either way it
// notes the property each request asked the answer into, which tells who
// asked.
class ClipboardOwner final {
public:
    ClipboardOwner(const QString& display, const ClipboardTargets& targets, bool answers);
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // The properties of the requests so far, in the order they came.
    QByteArrayList askedInto() const;

private:
    void serve();
    void answer(const xcb_selection_request_event_t& request);
    QByteArray atomName(xcb_atom_t atom) const;

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    QMap<xcb_atom_t, QByteArray> m_values;
    bool m_answers;
    mutable std::mutex m_mutex;
    QByteArrayList m_askedInto;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace korvel::test
