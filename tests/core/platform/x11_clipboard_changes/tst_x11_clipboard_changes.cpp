/*
 * Drives X11ClipboardChanges with Qt's real clipboard and with hand-made X events. One test sets
 * the clipboard text during and after a watch's lifetime and counts QClipboard's own signal; the
 * other feeds raw events to the native event filter and counts changed(), which arrives by way of
 * the event loop.
 */
#include "core/platform/desktop/x11_clipboard_changes.h"
#include "support/test_registry.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <cstring>

using namespace korvel;

namespace {

constexpr quint8 kFirstXFixesEvent = 87;
constexpr quint32 kClipboard = 301;
constexpr quint32 kPrimary = 1;

// An X event of `code` about `selection`, laid out as XFixes' SelectionNotify.
QByteArray selectionEvent(quint8 code, quint32 selection) {
    // The event is 32 bytes long: the code is in byte 0 and the selection atom at offset 12, after
    // the window and owner fields. The bytes between stay zero.
    QByteArray event(32, '\0');
    event[0] = char(code);
    std::memcpy(event.data() + 12, &selection, sizeof selection);
    return event;
}

} // namespace

class TstX11ClipboardChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt's text fields hear of no change while a watch lives, and do again after.
    void qtsClipboardStaysQuietWhileWatched() {
        QSignalSpy qtChanges(QGuiApplication::clipboard(), &QClipboard::dataChanged);
        {
            // The watch works for as long as it lives, so the inner block ends it before the
            // second text is set.
            const X11ClipboardChanges watch(kFirstXFixesEvent, kClipboard);
            QGuiApplication::clipboard()->setText(QStringLiteral("https://vimeo.com/1"));
            QCOMPARE(qtChanges.count(), 0);
        }
        QGuiApplication::clipboard()->setText(QStringLiteral("https://vimeo.com/2"));
        QCOMPARE(qtChanges.count(), 1);
    }

    void eventsThatTellAChange_data() {
        QTest::addColumn<QByteArray>("eventType");
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("changed");
        const QByteArray xcb = "xcb_generic_event_t";
        QTest::newRow("clipboard's owner") << xcb << selectionEvent(kFirstXFixesEvent, kClipboard) << true;
        // X sets the top bit of the code on events sent by a client, so 87 arrives as 215 and must
        // still be known as the same event.
        QTest::newRow("sent by a client")
            << xcb << selectionEvent(kFirstXFixesEvent | 0x80, kClipboard) << true;
        QTest::newRow("primary's owner") << xcb << selectionEvent(kFirstXFixesEvent, kPrimary) << false;
        QTest::newRow("another XFixes event")
            << xcb << selectionEvent(kFirstXFixesEvent + 1, kClipboard) << false;
        // Code 31 lies below the XFixes base 87, so the matching atom alone must not count.
        QTest::newRow("a core event") << xcb << selectionEvent(31, kClipboard) << false;
        QTest::newRow("not an xcb event")
            << QByteArray("windows_generic_MSG") << selectionEvent(kFirstXFixesEvent, kClipboard) << false;
    }
    void eventsThatTellAChange() {
        QFETCH(QByteArray, eventType);
        QFETCH(QByteArray, event);
        QFETCH(bool, changed);
        X11ClipboardChanges watch(kFirstXFixesEvent, kClipboard);
        QSignalSpy changes(&watch, &X11ClipboardChanges::changed);
        // Qt goes on handling every event itself.
        QVERIFY(!watch.nativeEventFilter(eventType, event.data(), nullptr));
        // Told after the event, from the loop.
        QCOMPARE(changes.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), changed ? 1 : 0);
    }
};

KORVEL_TEST_CLASS(TstX11ClipboardChanges);
#include "tst_x11_clipboard_changes.moc"
