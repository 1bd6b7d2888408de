/*
 * Checks how codes of skipped subtitle languages become display names, and which outlets get the
 * notice that lists them. The fake texts turn keys into fixed strings and the recording outlets
 * keep what they are handed, so both can be compared with literal text. One notice object reports
 * the same two codes three times while the outlet flags change in between: desktop barred, desktop
 * allowed, desktop failing. The in-app list grows with each report, the desktop list only with the
 * second.
 */
#include "features/downloads/presentation/subtitles_skipped_notice.h"
#include "support/app_log_capture.h"
#include "support/test_registry.h"

#include <QMap>
#include <QTest>
#include <stdexcept>

using namespace korvel;

namespace {

QString skippedNoticeText(const QString& key, const QMap<QString, QString>& arguments) {
    if (key == QStringLiteral("home.advancedDefaults.languageEnglish"))
        return QStringLiteral("English");
    if (key == QStringLiteral("downloads.subtitlesSkippedBody"))
        return QStringLiteral("Missing: ") + arguments.value(QStringLiteral("languages"));
    // A key without a text here comes back as itself, which is why the expected title is the bare
    // key.
    return key;
}

class SkippedNoticeTexts final : public DownloadTexts {
public:
    QString text(const QString& key, const QMap<QString, QString>& arguments) const override {
        return skippedNoticeText(key, arguments);
    }
};

// The notices as "title|body" lines, in the app and on a desktop the test
// allows and can make fail.
class RecordingOutlets final : public DownloadNoticeOutlets {
public:
    QStringList inApp;
    QStringList desktop;
    bool allowed = false;
    bool failDesktop = false;
    void addInApp(const QString& title, const QString& body) override { inApp << title + QLatin1Char('|') + body; }
    bool desktopAllowed() const override { return allowed; }
    QCoro::Task<> showOnDesktop(QString title, QString body) override {
        // The throw comes before the entry is stored, so a failed showing leaves no trace in the
        // list.
        if (failDesktop)
            throw std::runtime_error("no notification daemon");
        desktop << title + QLatin1Char('|') + body;
        co_return;
    }
};

} // namespace

// The notice of subtitles a download went without, and the language names it shows.
class SubtitlesSkippedNoticeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languageNames_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("named by the app") << "en" << "English";
        // A regional code keeps its full form in brackets, so two variants of one language stay
        // distinguishable.
        QTest::newRow("regional") << "en-US" << "English (en-US)";
        QTest::newRow("own name") << "af" << "Afrikaans";
        QTest::newRow("unknown") << "qq" << "qq";
    }
    void languageNames() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(subtitleLanguageName(code, SkippedNoticeTexts()), name);
    }

    void inTheAppAlwaysOnTheDesktopWhenAllowed() {
        const test::AppLogCapture log;
        const auto outlets = std::make_shared<RecordingOutlets>();
        const SubtitlesSkippedNotice notice(std::make_shared<SkippedNoticeTexts>(), outlets);

        const QStringList codes{QStringLiteral("en"), QStringLiteral("qq")};
        notice.report(codes);
        QCOMPARE(outlets->inApp, QStringList{QStringLiteral("downloads.subtitlesSkippedTitle|Missing: English, qq")});
        QVERIFY(outlets->desktop.isEmpty());
        outlets->allowed = true;
        notice.report(codes);
        // The desktop part is a coroutine, so its result is polled for, not read straight after
        // the report.
        QTRY_COMPARE(outlets->desktop.size(), 1);
        outlets->failDesktop = true;
        notice.report(codes);
        // The exception ends as one log line that carries its text. It doesn't reach the caller,
        // and the in-app entry is still added, which makes three.
        QTRY_COMPARE(log.text().count(QStringLiteral("[YtDlp] Skipped-subtitles notification failed: no notification daemon")), 1);
        QCOMPARE(outlets->inApp.size(), 3);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SubtitlesSkippedNotice(nullptr, outlets));
    }
};

KORVEL_TEST_CLASS(SubtitlesSkippedNoticeTest);
#include "tst_subtitles_skipped_notice.moc"
