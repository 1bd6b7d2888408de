/*
 * Checks what follows when a download completes: its file is renamed by the sorting rules before
 * the announcement, and the tenth completion asks for a rating. The rule list is tested on its own
 * first, with SortingRulesNotifier over an in-memory repository that can hold back its load or
 * fail on demand. The later tests set up a NotifierFixture, call create(), move store rows to
 * completed and look at the announcements, the disk and the preferences. Anything the notifier
 * needs, such as rules or preferences, is put on the fixture before create().
 */
#include "core/storage/preferences/preference_store.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <qcorosignal.h>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

// Rules in memory; the load waits until the test releases it.
class FakeRuleRepository : public QObject, public SortingRuleRepository {
    Q_OBJECT
public:
    QList<SortingRule> stored;
    bool loadFails = false;
    bool saveFails = false;
    // Loads finish at once by default. A test that sets this to false must do so before it builds
    // the notifier, and must then emit release() itself.
    bool released = true;
    // The flags and the list are read after the wait, so a test can still change them while the
    // load is held. Since an emit doesn't set `released`, it wakes just the loads already waiting
    // for it.
    QCoro::Task<QList<SortingRule>> getAllRules() override {
        if (!released)
            co_await qCoro(this, &FakeRuleRepository::release);
        if (loadFails)
            throw std::runtime_error("corrupt rules");
        co_return stored;
    }
    // The throw comes before `stored` is touched, so a failed save leaves the previous list in
    // place, as a failed write to disk should look to the notifier.
    QCoro::Task<void> saveRules(QList<SortingRule> rules) override {
        if (saveFails)
            throw std::runtime_error("Failed to persist sorting rules");
        stored = rules;
        co_return;
    }
Q_SIGNALS:
    void release();
};

namespace {

SortingRule rule(const QString& id, qint64 order = 0) {
    SortingRule r;
    r.id = id;
    r.name = id;
    r.order = order;
    return r;
}

// Joins each id with its order, so "A2" is rule A with order 2. Comparing these strings catches a
// list that stands in the right sequence but carries stale order numbers.
QStringList ids(const QList<SortingRule>& rules) {
    QStringList out;
    for (const SortingRule& r : rules)
        out << r.id + QString::number(r.order);
    return out;
}

// A completed download whose file the rule "{title}" renames.
struct RenamedCompletion {
    // Declared first and so destroyed last: the folder is still there while the fixture that works
    // in it is torn down.
    QTemporaryDir dir;
    std::shared_ptr<FakeRuleRepository> repository = std::make_shared<FakeRuleRepository>();
    std::unique_ptr<NotifierFixture> f;

    // The file has to exist on disk because the rename moves a real one. The row starts as
    // downloading, so that the test's later setStatus() is a real change to completed.
    RenamedCompletion() {
        QFile file(dir.filePath("video1.mp4"));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create the download's file");
        file.close();
        SortingRule renamer = rule("r");
        renamer.renameTemplate = "{title}";
        repository->stored = {renamer};
        DownloadEntity row = makeRow(1, DownloadStatus::downloading);
        row.savePath = dir.path();
        row.title = "Nice clip";
        // create() is left to the test, which can first set failures on the store.
        f = std::make_unique<NotifierFixture>(QList<DownloadEntity>{row});
        f->sortingRules = std::make_shared<SortingRulesNotifier>(repository);
    }
};

} // namespace

class CompletionActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reorderAndDeleteKeepTheDocumentedOrders() {
        auto repository = std::make_shared<FakeRuleRepository>();
        repository->stored = {rule("A"), rule("B"), rule("C"), rule("D")};
        SortingRulesNotifier rules(repository);
        // The target index counts positions before the rule is taken out. Moving A from 0 to 3
        // puts it in front of D, so it ends at index 2 and not 3.
        waitTask(rules.reorder(0, 3));
        QCOMPARE(ids(rules.state()), (QStringList{"B0", "C1", "A2", "D3"}));
        // Moving up needs no such correction: D goes from 3 to 0 and the others shift down by one.
        waitTask(rules.reorder(3, 0));
        QCOMPARE(ids(rules.state()), (QStringList{"D0", "B1", "C2", "A3"}));
        waitTask(rules.deleteRule("B"));
        // Deleting leaves a gap in the orders, here 0, 2, 3; the remaining rules keep their
        // numbers.
        QCOMPARE(ids(rules.state()), (QStringList{"D0", "C2", "A3"}));
        waitTask(rules.toggleEnabled("C"));
        QVERIFY(!rules.state()[1].isEnabled);
        QCOMPARE(repository->stored, rules.state());
    }

    void changesWaitForTheLoadAndAFailedLoadWritesNothing() {
        auto repository = std::make_shared<FakeRuleRepository>();
        repository->stored = {rule("A")};
        repository->released = false;
        SortingRulesNotifier rules(repository);
        // Kept as a running task and not waited for, because it can't finish until release() is
        // emitted below.
        auto adding = rules.addRule(rule("B"));
        QVERIFY(rules.state().isEmpty());
        Q_EMIT repository->release();
        waitTask(std::move(adding));
        // B was built with order 0 and gets 1, since an added rule goes behind the loaded ones.
        QCOMPARE(ids(rules.state()), (QStringList{"A0", "B1"}));

        auto broken = std::make_shared<FakeRuleRepository>();
        broken->stored = {rule("kept")};
        broken->loadFails = true;
        SortingRulesNotifier failing(broken);
        QVERIFY(!waitTask(failing.loaded()));
        // Adding has to fail here. Saving a list that holds just X would overwrite the rules that
        // could not be read.
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(failing.addRule(rule("X"))));
        QCOMPARE(ids(broken->stored), QStringList{"kept0"});
        // A failed save fails only its own change.
        repository->saveFails = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, waitTask(rules.deleteRule("A")));
        repository->saveFails = false;
        waitTask(rules.deleteRule("B"));
        // A is still there after its failed delete, and the delete of B that followed went
        // through.
        QCOMPARE(ids(rules.state()), QStringList{"A0"});
    }

    void aCompletedDownloadIsRenamedBeforeItIsAnnounced() {
        RenamedCompletion c;
        c.f->create();
        c.f->store->setStatus(1, DownloadStatus::completed);
        QTRY_COMPARE_WITH_TIMEOUT(c.f->announced.size(), 1, 10000);
        QCOMPARE(c.f->announced[0].body, QStringLiteral("Nice clip.mp4"));
        QVERIFY(QFile::exists(c.dir.filePath("Nice clip.mp4")));
        // The store must learn the new name too, or the row would point to a file that no longer
        // exists.
        QCOMPARE(c.f->store->find(1)->filename, QStringLiteral("Nice clip.mp4"));
    }

    void aRefusedLocationMovesTheFileBack() {
        RenamedCompletion c;
        // With the new location refused, the row still names video1.mp4, so the file has to be
        // found under that name and the announcement has to use it.
        c.f->store->locationWriteFails = true;
        c.f->create();
        c.f->store->setStatus(1, DownloadStatus::completed);
        QTRY_COMPARE_WITH_TIMEOUT(c.f->announced.size(), 1, 10000);
        QCOMPARE(c.f->announced[0].body, QStringLiteral("video1.mp4"));
        QVERIFY(QFile::exists(c.dir.filePath("video1.mp4")));
        QVERIFY(!QFile::exists(c.dir.filePath("Nice clip.mp4")));
    }

    void theTenthCompletionTriggersTheRatingPromptOnce() {
        QTemporaryDir dir;
        NotifierFixture f;
        f.preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        int triggered = 0;
        f.onRatingTriggered = [&triggered] { ++triggered; };
        // One row more than the threshold of ten, so that a second prompt would show up in
        // `triggered`.
        for (qint64 id = 1; id <= 11; ++id)
            f.store->rows << makeRow(id, DownloadStatus::downloading);
        f.create();
        for (qint64 id = 1; id <= 11; ++id)
            f.store->setStatus(id, DownloadStatus::completed);
        f.settle();
        QCOMPARE(triggered, 1);
        // The eleventh completion is not counted: the count stays at 10 once the prompt has been
        // shown.
        QCOMPARE(f.preferences->getInt("rating_completed_count"), std::optional<qint64>(10));
        QCOMPARE(f.preferences->getBool("rating_prompt_shown"), std::optional<bool>(true));
    }
};

KORVEL_TEST_CLASS(CompletionActionsTest);
#include "tst_completion_actions.moc"
