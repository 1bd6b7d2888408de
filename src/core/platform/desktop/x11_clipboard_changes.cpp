/*
 * Reports changes of the X clipboard's owner from the raw events that pass through Qt's event
 * loop. watch looks up the two numbers needed to recognise such an event, and the constructor
 * silences QClipboard and installs the filter. No events are requested from the server here, so
 * the watch sees those Qt's own connection receives.
 */
#include "core/platform/desktop/x11_clipboard_changes.h"

#include "core/platform/desktop/xcb_reply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstring>

namespace korvel {

namespace {

// XFixes' SelectionNotify as the protocol lays it out; its code is the
// extension's first event.
struct SelectionNotify {
    uint8_t responseType;
    uint8_t subtype;
    uint16_t sequence;
    xcb_window_t window;
    xcb_window_t owner;
    xcb_atom_t selection;
    xcb_timestamp_t timestamp;
    xcb_timestamp_t selectionTimestamp;
};

} // namespace

std::unique_ptr<X11ClipboardChanges> X11ClipboardChanges::watch() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    const char* extension = "XFIXES";
    const XcbReply<xcb_query_extension_reply_t> fixes(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, uint16_t(std::strlen(extension)), extension), nullptr));
    const char* name = "CLIPBOARD";
    const XcbReply<xcb_intern_atom_reply_t> clipboard(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    if (!fixes || !fixes->present || !clipboard)
        return nullptr;
    return std::make_unique<X11ClipboardChanges>(fixes->first_event, clipboard->atom);
}

X11ClipboardChanges::X11ClipboardChanges(quint8 firstXFixesEvent, quint32 clipboardAtom)
    : m_selectionNotify(firstXFixesEvent)
    , m_clipboard(clipboardAtom)
    , m_qtSignalsWereBlocked(QGuiApplication::clipboard()->blockSignals(true)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11ClipboardChanges::~X11ClipboardChanges() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
    QGuiApplication::clipboard()->blockSignals(m_qtSignalsWereBlocked);
}

bool X11ClipboardChanges::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const SelectionNotify*>(message);
    // The top bit marks events sent by another client and is masked off: with a first event of 87,
    // both 87 and 215 match. The selection field has meaning only once the code matches, hence the
    // order.
    if ((event->responseType & 0x7f) == m_selectionNotify && event->selection == m_clipboard)
        QMetaObject::invokeMethod(this, &X11ClipboardChanges::changed, Qt::QueuedConnection);
    // False lets Qt handle the event too, which keeps its own record of the owner current.
    return false;
}

} // namespace korvel
