#include "features/downloads/presentation/subtitles_skipped_notice.h"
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
    return key;
}

} // namespace

// The notice of subtitles a download went without, and the language names it shows.
class SubtitlesSkippedNoticeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languageNames_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("named by the app") << "en" << "English";
        QTest::newRow("regional") << "en-US" << "English (en-US)";
        QTest::newRow("own name") << "af" << "Afrikaans";
        QTest::newRow("unknown") << "qq" << "qq";
    }
    void languageNames() {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(subtitleLanguageName(code, [](const QString& key) { return skippedNoticeText(key, {}); }), name);
    }

    void inTheAppAlwaysOnTheDesktopWhenAllowed() {
        QStringList inApp;
        QStringList desktop;
        QStringList warnings;
        bool allowed = false;
        bool failDesktop = false;
        SubtitlesSkippedNotice::Deps deps;
        deps.tr = &skippedNoticeText;
        deps.addInApp = [&inApp](const QString& title, const QString& body) { inApp << title + QLatin1Char('|') + body; };
        deps.notificationsEnabled = [&allowed] { return allowed; };
        deps.showOnDesktop = [&desktop, &failDesktop](QString title, QString body) -> QCoro::Task<> {
            if (failDesktop)
                throw std::runtime_error("no notification daemon");
            desktop << title + QLatin1Char('|') + body;
            co_return;
        };
        deps.warn = [&warnings](const QString& line) { warnings << line; };
        const SubtitlesSkippedNotice notice(std::move(deps));

        const QStringList codes{QStringLiteral("en"), QStringLiteral("qq")};
        notice.report(codes);
        QCOMPARE(inApp, QStringList{QStringLiteral("downloads.subtitlesSkippedTitle|Missing: English, qq")});
        QVERIFY(desktop.isEmpty());
        allowed = true;
        notice.report(codes);
        QTRY_COMPARE(desktop.size(), 1);
        failDesktop = true;
        notice.report(codes);
        QTRY_COMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().startsWith(QStringLiteral("[YtDlp] Skipped-subtitles notification failed")));
        QCOMPARE(inApp.size(), 3);
    }
};

KORVEL_TEST_CLASS(SubtitlesSkippedNoticeTest);
#include "tst_subtitles_skipped_notice.moc"
