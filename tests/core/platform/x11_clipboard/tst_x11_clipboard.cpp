#include "core/platform/desktop/x11_clipboard_reader.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "virtual_display.h"

#include <QMap>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <poll.h>
#include <thread>
#include <xcb/xcb.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Each target the owner offers and its value.
using Targets = QMap<QByteArray, QByteArray>;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
}

// A program holding the CLIPBOARD selection on a connection of its own. It
// answers for the targets it is given, or, when `answers` is false, takes
// the selection and never looks at a request again, as a hung owner does.
class ClipboardOwner final {
public:
    ClipboardOwner(const QString& display, const Targets& targets, bool answers)
        : m_connection(xcb_connect(display.toUtf8().constData(), nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
        for (auto it = targets.cbegin(); it != targets.cend(); ++it)
            m_values.insert(internAtom(m_connection, it.key().constData()), it.value());
        m_targets = internAtom(m_connection, "TARGETS");
        xcb_set_selection_owner(m_connection, m_window, internAtom(m_connection, "CLIPBOARD"), XCB_CURRENT_TIME);
        // A round trip: the selection is ours before the test reads it.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        if (answers)
            m_thread = std::thread([this] { serve(); });
    }
    ~ClipboardOwner() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }

private:
    void serve() {
        while (!m_stop) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                ::poll(&descriptor, 1, 20);
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
            std::free(event);
        }
    }
    void answer(const xcb_selection_request_event_t& request) {
        xcb_atom_t property = request.property;
        if (request.target == m_targets) {
            QList<xcb_atom_t> offered = m_values.keys();
            offered << m_targets;
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.constData());
        } else if (m_values.contains(request.target)) {
            const QByteArray value = m_values.value(request.target);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                uint32_t(value.size()), value.constData());
        } else {
            property = XCB_ATOM_NONE;
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    QMap<xcb_atom_t, QByteArray> m_values;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace

class TstX11Clipboard : public QObject {
    Q_OBJECT

    // A display of each test's own: how a server settles the owners of an
    // earlier test is no part of what a test checks.
    std::unique_ptr<VirtualDisplay> m_display;

    std::unique_ptr<X11ClipboardReader> reader(std::chrono::milliseconds bound = X11ClipboardReader::kReadBound) {
        return X11ClipboardReader::connect(m_display->name().toUtf8(), bound);
    }

private Q_SLOTS:
    void init() {
        m_display = std::make_unique<VirtualDisplay>();
        if (m_display->name().isEmpty())
            QFAIL(qPrintable(m_display->failure()));
    }
    void cleanup() { m_display.reset(); }

    void aHungOwnerStallsOnlyTheReader() {
        const ClipboardOwner hung(m_display->name(), {{"UTF8_STRING", "https://vimeo.com/1"}}, false);
        ClipboardTextReader clipboard(reader(std::chrono::milliseconds(300)));
        // The loop turns while the read waits on the owner: a timer queued
        // after the read started fires before the read gives up.
        QStringList order;
        int turns = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&] {
            if (turns++ == 0)
                order << QStringLiteral("loop turned");
        });
        ticking.start(0);
        auto read = [&]() -> QCoro::Task<std::optional<QString>> {
            auto reading = clipboard.readText();
            const std::optional<QString> text = co_await std::move(reading);
            order << QStringLiteral("read ended");
            co_return text;
        };
        QCOMPARE(waitTask(read()), std::optional<QString>());
        QCOMPARE(order, (QStringList{QStringLiteral("loop turned"), QStringLiteral("read ended")}));
        QVERIFY(turns > 1);
    }

    void theTextOfAnAnsweringOwner_data() {
        QTest::addColumn<Targets>("targets");
        QTest::addColumn<std::optional<QString>>("text");
        const QByteArray link = "https://vimeo.com/2";
        QTest::newRow("utf-8") << Targets{{"UTF8_STRING", "https://example.org/\xc3\xa9"}}
                               << std::optional<QString>(QStringLiteral("https://example.org/é"));
        QTest::newRow("latin-1 only") << Targets{{"STRING", link}} << std::optional<QString>(link);
        QTest::newRow("marked secret") << Targets{{"UTF8_STRING", "hunter2"},
                                                                        {"x-kde-passwordManagerHint", "secret"}}
                                       << std::optional<QString>();
        QTest::newRow("hint not secret") << Targets{{"UTF8_STRING", link},
                                                                          {"x-kde-passwordManagerHint", "none"}}
                                         << std::optional<QString>(link);
        QTest::newRow("no text") << Targets{{"image/png", "\x89PNG"}} << std::optional<QString>();
        QTest::newRow("empty text") << Targets{{"UTF8_STRING", ""}} << std::optional<QString>();
    }
    void theTextOfAnAnsweringOwner() {
        QFETCH(Targets, targets);
        QFETCH(std::optional<QString>, text);
        const ClipboardOwner owner(m_display->name(), targets, true);
        ClipboardTextReader clipboard(reader());
        QCOMPARE(waitTask(clipboard.readText()), text);
    }

    // A read that gave up on a hung owner leaves nothing behind: the next
    // owner is read afresh, though the hung one's answer may still come.
    void aReadAfterAHungOwner() {
        ClipboardTextReader clipboard(reader(std::chrono::milliseconds(300)));
        {
            const ClipboardOwner hung(m_display->name(), {{"UTF8_STRING", "stale"}}, false);
            QCOMPARE(waitTask(clipboard.readText()), std::optional<QString>());
        }
        const ClipboardOwner owner(m_display->name(), {{"UTF8_STRING", "https://vimeo.com/4"}}, true);
        QCOMPARE(waitTask(clipboard.readText()), std::optional<QString>(QStringLiteral("https://vimeo.com/4")));
    }

    // A text larger than xclip's part (a quarter of the server's largest
    // request, 1 MiB on Xvfb) comes in increments.
    void aLargeTextInIncrements() {
        ClipboardTextReader clipboard(reader());
        const QString large = QStringLiteral("https://vimeo.com/3\n").repeated(120000);
        QProcess xclip;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display->name());
        xclip.setProcessEnvironment(env);
        xclip.setProcessChannelMode(QProcess::MergedChannels);
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-target"), QStringLiteral("UTF8_STRING")});
        QVERIFY(xclip.waitForStarted());
        xclip.write(large.toUtf8());
        xclip.closeWriteChannel();
        // xclip says so once it holds the selection.
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += xclip.readAll()).contains("Waiting for selection requests"), 20000);
        const std::optional<QString> read = waitTask(clipboard.readText());
        xclip.kill();
        xclip.waitForFinished();
        QCOMPARE(read, std::optional<QString>(large));
    }

    void noDisplayGivesNoReader() { QVERIFY(!X11ClipboardReader::connect(":9999")); }
};

KORVEL_TEST_CLASS(TstX11Clipboard);
#include "tst_x11_clipboard.moc"
