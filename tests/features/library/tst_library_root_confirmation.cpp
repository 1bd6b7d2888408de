#include "features/library/data/library_root_service.h"
#include "features/library/presentation/library_root_confirmation.h"
#include "features/library/presentation/library_root_settings.h"
#include "features/settings/domain/settings_state.h"
#include "library_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Answers each question from its script and notes what was asked.
class ScriptedPrompter final : public LibraryRootPrompter {
public:
    QStringList asked;
    QList<std::optional<LibraryRootAction>> rootAnswers;
    QList<std::optional<QString>> picks;
    std::optional<LibraryRootChangeMode> changeMode;
    bool useLibrary = true;
    QStringList messages;
    // The asker that goes away as the question starting with `endAskerAt` opens.
    LifetimeScope* asker = nullptr;
    QString endAskerAt;

    void note(const QString& question) {
        asked << question;
        if (asker && !endAskerAt.isEmpty() && question.startsWith(endAskerAt))
            asker->end();
    }

    QCoro::Task<bool> askUseLibraryAfterDownload() override {
        note(QStringLiteral("postDownload"));
        co_return useLibrary;
    }
    QCoro::Task<std::optional<LibraryRootAction>> askConfirmRoot(QString candidate) override {
        note(QStringLiteral("confirm ") + candidate);
        std::optional<LibraryRootAction> answer;
        if (!rootAnswers.isEmpty())
            answer = rootAnswers.takeFirst();
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickRootFolder(QString start) override {
        note(QStringLiteral("pick ") + start);
        std::optional<QString> answer;
        if (!picks.isEmpty())
            answer = picks.takeFirst();
        co_return answer;
    }
    QCoro::Task<std::optional<LibraryRootChangeMode>> askChangeMode() override {
        note(QStringLiteral("change"));
        std::optional<LibraryRootChangeMode> answer = changeMode;
        co_return answer;
    }
    void showMessage(QString text) override { messages << text; }
};

// The download folder and the action after a download, in memory.
class MemorySettings final : public LibraryRootSettings {
public:
    QString path;
    PostDownloadAction action = PostDownloadAction::none;
    QStringList savedPaths;

    QString downloadPath() const override { return path; }
    PostDownloadAction postDownloadAction() const override { return action; }
    QCoro::Task<bool> saveDownloadPath(QString next) override {
        savedPaths << next;
        path = next;
        co_return true;
    }
    QCoro::Task<> savePostDownloadAction(PostDownloadAction next) override {
        action = next;
        co_return;
    }
};

// The confirmation over a real root service, with the settings in memory.
struct Confirmation {
    LibraryFixture library;
    std::shared_ptr<LibraryRootService> roots =
        std::make_shared<LibraryRootService>(library.db, std::nullopt);
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    LifetimeScope asker;

    Confirmation() {
        QDir().mkpath(library.root);
        prompter->asker = &asker;
        settings->path = library.root;
    }

    LibraryRootConfirmation::Ports ports() {
        return {.asker = Lifetime(asker),
                .roots = roots,
                .prompter = prompter,
                .settings = settings,
                .root = library.root,
                .tr = [](const QString& key) { return key; }};
    }

    bool run(std::optional<QString> candidate = {}) {
        const LibraryRootConfirmation confirmation(ports());
        return waitTask(confirmation.ensureConfirmed(std::move(candidate)));
    }
};

} // namespace

class LibraryRootConfirmationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A first confirmation asks once and never offers to move a library;
    // afterwards the confirmed root passes without a question or a write.
    void aFirstConfirmationAsksOnceOnly() {
        Confirmation c;
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        QVERIFY(c.run());
        QCOMPARE(c.prompter->asked, QStringList{QStringLiteral("confirm ") + c.library.root});
        QVERIFY(waitTask(c.roots->isConfirmed(c.library.root)));
        QVERIFY(c.run());
        QCOMPARE(c.prompter->asked.size(), 1);
        QVERIFY(c.settings->savedPaths.isEmpty());
    }

    void anUnresolvedSettingAsksAboutTheRoot_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("blank") << QString();
        QTest::newRow("placeholder") << unresolvedDownloadPath;
    }

    // While the download folder setting names no folder the Library Root is
    // the system's download folder: that folder is asked about, never the
    // setting's text, and once confirmed it is the download folder too.
    void anUnresolvedSettingAsksAboutTheRoot() {
        QFETCH(QString, setting);
        Confirmation c;
        c.settings->path = setting;
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        QVERIFY(c.run());
        QCOMPARE(c.prompter->asked, QStringList{QStringLiteral("confirm ") + c.library.root});
        QVERIFY(waitTask(c.roots->isConfirmed(c.library.root)));
        QCOMPARE(c.settings->savedPaths, QStringList{c.library.root});
    }

    // Cancelling the picker asks about the same folder again; a picked
    // folder is asked about next and becomes the download folder.
    void changingTheFolderAsksAboutThePickedOne() {
        Confirmation c;
        const QString other = c.library.dir.filePath(QStringLiteral("Other"));
        QDir().mkpath(other);
        c.prompter->rootAnswers = {LibraryRootAction::change, LibraryRootAction::change,
                                   LibraryRootAction::confirm};
        c.prompter->picks = {std::nullopt, other};
        QVERIFY(c.run());
        const QString parent = QDir(c.library.root).absolutePath().section(QLatin1Char('/'), 0, -2);
        QCOMPARE(c.prompter->asked,
                 (QStringList{QStringLiteral("confirm ") + c.library.root, QStringLiteral("pick ") + parent,
                              QStringLiteral("confirm ") + c.library.root, QStringLiteral("pick ") + parent,
                              QStringLiteral("confirm ") + other}));
        QCOMPARE(c.settings->savedPaths, QStringList{other});
    }

    // Another confirmed root asks whether to move the library or start empty;
    // dismissing that question confirms nothing.
    void anotherRootAsksHowToChange() {
        Confirmation c;
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        QVERIFY(c.run());
        const QString next = c.library.dir.filePath(QStringLiteral("Next"));
        QDir().mkpath(next);
        c.prompter->asked.clear();
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        QVERIFY(!c.run(next));
        QCOMPARE(c.prompter->asked,
                 (QStringList{QStringLiteral("confirm ") + next, QStringLiteral("change")}));
        QVERIFY(!waitTask(c.roots->isConfirmed(next)));

        c.prompter->asked.clear();
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        c.prompter->changeMode = LibraryRootChangeMode::useNewFolder;
        QVERIFY(c.run(next));
        QVERIFY(waitTask(c.roots->isConfirmed(next)));
        QCOMPARE(c.settings->savedPaths, QStringList{next});
    }

    void aMoveAfterDownloadIsAskedAboutFirst_data() {
        QTest::addColumn<bool>("useLibrary");
        QTest::newRow("keeps downloads in the library") << true;
        QTest::newRow("declined") << false;
    }

    // Moving finished downloads away would empty the library: the user is
    // asked before anything else, and agreeing turns the move off.
    void aMoveAfterDownloadIsAskedAboutFirst() {
        QFETCH(bool, useLibrary);
        Confirmation c;
        c.settings->action = PostDownloadAction::moveToFolder;
        c.prompter->useLibrary = useLibrary;
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        QCOMPARE(c.run(), useLibrary);
        QCOMPARE(c.prompter->asked.first(), QStringLiteral("postDownload"));
        QCOMPARE(c.prompter->asked.size(), useLibrary ? 2 : 1);
        QVERIFY(c.settings->action ==
                (useLibrary ? PostDownloadAction::none : PostDownloadAction::moveToFolder));
    }

    void anAskerGoneEndsTheQuestions_data() {
        QTest::addColumn<QString>("goneAt");
        QTest::newRow("at the move question") << u"postDownload"_s;
        QTest::newRow("at the root question") << u"confirm"_s;
        QTest::newRow("at the change question") << u"change"_s;
    }

    // An asker gone while a question is open gets no further question, and
    // the answer given then confirms, moves and saves nothing.
    void anAskerGoneEndsTheQuestions() {
        QFETCH(QString, goneAt);
        Confirmation c;
        QString candidate = c.library.root;
        if (goneAt == u"change"_s) {
            c.prompter->rootAnswers = {LibraryRootAction::confirm};
            QVERIFY(c.run());
            candidate = c.library.dir.filePath(u"Next"_s);
            QDir().mkpath(candidate);
            c.prompter->asked.clear();
            c.prompter->changeMode = LibraryRootChangeMode::useNewFolder;
        }
        c.settings->action = PostDownloadAction::moveToFolder;
        c.prompter->rootAnswers = {LibraryRootAction::confirm};
        c.prompter->endAskerAt = goneAt;
        QVERIFY(!c.run(candidate));
        QVERIFY(c.prompter->asked.last().startsWith(goneAt));
        const bool movesAway = goneAt == u"postDownload"_s;
        QVERIFY(c.settings->action ==
                (movesAway ? PostDownloadAction::moveToFolder : PostDownloadAction::none));
        QVERIFY(!waitTask(c.roots->isConfirmed(candidate)));
        QVERIFY(c.settings->savedPaths.isEmpty());
        QVERIFY(c.prompter->messages.isEmpty());
    }

    void aMissingPortIsNamed_data() {
        QTest::addColumn<QString>("port");
        for (const char* port : {"LibraryRoots", "LibraryRootPrompter", "LibraryRootSettings", "TextLookup"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    // Each port is needed: one left unset fails where the confirmation is
    // built, naming it, before any question is asked.
    void aMissingPortIsNamed() {
        QFETCH(QString, port);
        Confirmation c;
        LibraryRootConfirmation::Ports p = c.ports();
        if (port == u"LibraryRoots"_s)
            p.roots.reset();
        else if (port == u"LibraryRootPrompter"_s)
            p.prompter.reset();
        else if (port == u"LibraryRootSettings"_s)
            p.settings.reset();
        else
            p.tr = nullptr;
        try {
            const LibraryRootConfirmation confirmation(std::move(p));
            QFAIL("an unset port was taken");
        } catch (const std::invalid_argument& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(port), e.what());
        }
        QVERIFY(c.prompter->asked.isEmpty());
    }
};

KORVEL_TEST_CLASS(LibraryRootConfirmationTest);
#include "tst_library_root_confirmation.moc"
