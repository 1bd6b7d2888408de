/*
 * Reads the clipboard of a private X display through ClipboardTextReader on top of
 * X11ClipboardReader, while a ClipboardOwner or an xclip process holds the selection. A
 * ClipboardOwner is given its targets and a flag that says whether it answers requests. The
 * reading coroutine runs under waitTask, which turns the event loop until it ends. An empty
 * optional stands for a clipboard that yields no text.
 */
#include "clipboard_owner.h"
#include "core/platform/desktop/x11_clipboard_reader.h"
#include "features/url_intake/presentation/clipboard_text_reader.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "virtual_display.h"

#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace korvel;
using namespace korvel::test;


class TstX11Clipboard : public QObject {
    Q_OBJECT

    // A display of each test's own: how a server settles the owners of an
    // earlier test is no part of what a test checks.
    std::unique_ptr<VirtualDisplay> m_display;

    // Connects to the current test's display, so init() must have run. Tests with a hung owner
    // pass 300 ms to have the read give up soon; the others keep the reader's own bound.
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
        // Counts the timer's ticks; the first alone goes into the order, so the list stays at two
        // entries however often the loop turns.
        int turns = 0;
        QTimer ticking;
        QObject::connect(&ticking, &QTimer::timeout, [&] {
            if (turns++ == 0)
                order << QStringLiteral("loop turned");
        });
        // A zero interval fires once per pass of the event loop, so a read that blocked this
        // thread would leave no tick ahead of its end.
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
        QTest::addColumn<ClipboardTargets>("targets");
        QTest::addColumn<std::optional<QString>>("text");
        const QByteArray link = "https://vimeo.com/2";
        // The bytes c3 a9 are one é in UTF-8; taken as Latin-1 they would come out as two
        // characters.
        QTest::newRow("utf-8") << ClipboardTargets{{"UTF8_STRING", "https://example.org/\xc3\xa9"}}
                               << std::optional<QString>(QStringLiteral("https://example.org/é"));
        QTest::newRow("latin-1 only") << ClipboardTargets{{"STRING", link}} << std::optional<QString>(link);
        // The text is there to be read, but the hint beside it holds it back; the next row shows
        // that the hint's value decides, not its presence.
        QTest::newRow("marked secret") << ClipboardTargets{{"UTF8_STRING", "hunter2"},
                                                                        {"x-kde-passwordManagerHint", "secret"}}
                                       << std::optional<QString>();
        QTest::newRow("hint not secret") << ClipboardTargets{{"UTF8_STRING", link},
                                                                          {"x-kde-passwordManagerHint", "none"}}
                                         << std::optional<QString>(link);
        QTest::newRow("no text") << ClipboardTargets{{"image/png", "\x89PNG"}} << std::optional<QString>();
        // An empty text counts as no text, not as an empty string.
        QTest::newRow("empty text") << ClipboardTargets{{"UTF8_STRING", ""}} << std::optional<QString>();
    }
    void theTextOfAnAnsweringOwner() {
        QFETCH(ClipboardTargets, targets);
        QFETCH(std::optional<QString>, text);
        const ClipboardOwner owner(m_display->name(), targets, true);
        ClipboardTextReader clipboard(reader());
        QCOMPARE(waitTask(clipboard.readText()), text);
    }

    // A read that gave up on a hung owner leaves nothing behind: the next
    // owner is read afresh, though the hung one's answer may still come.
    void aReadAfterAHungOwner() {
        // One reader serves both owners, so state left by the first read would show in the second.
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
        // Twenty characters repeated 120000 times make 2,400,000 bytes, more than 2 MiB.
        const QString large = QStringLiteral("https://vimeo.com/3\n").repeated(120000);
        QProcess xclip;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display->name());
        xclip.setProcessEnvironment(env);
        xclip.setProcessChannelMode(QProcess::MergedChannels);
        // With -quiet xclip stays in the foreground, so the process started here is the one that
        // owns the selection and kill() ends it.
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                              QStringLiteral("-target"), QStringLiteral("UTF8_STRING")});
        QVERIFY(xclip.waitForStarted());
        xclip.write(large.toUtf8());
        // xclip reads its input to the end before it takes the selection, so without this close
        // the wait below would run out.
        xclip.closeWriteChannel();
        // xclip says so once it holds the selection.
        QByteArray said;
        // readAll() empties the buffer, so the output is gathered over the retries; the message
        // may arrive in pieces.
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
