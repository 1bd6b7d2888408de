/*
 * Runs SaveFolderPicker against a real temporary directory, while one scripted object plays the
 * folder dialog, the question about a missing folder and the owner. A test sets the script fields,
 * drives choose to its end through waitTask, then reads the recorded openings, questions and error
 * count beside the state of the disk. The scripted dialog returns the folder it was opened at, so
 * the chosen path tells where the picker started. Failures are injected as exceptions thrown
 * during an opening, and their text decides whether they count as a missing path.
 */
#include "core/utils/files/file_system_exception.h"
#include "features/download_submission/domain/save_folder_picker.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A picker over a real temporary folder; the dialogs answer from scripts.
struct PickerRig final : public FolderPickerDialog, public SaveFolderOwner {
    // Has to stay above defaultPath: members are initialised in declaration order and defaultPath
    // is built from this directory. The directory and its contents are removed with the rig.
    QTemporaryDir dir;
    // Just a path. The folder itself is not created here, so a test starts with a missing default
    // unless it puts something there.
    QString defaultPath = dir.filePath(u"Default"_s);
    QList<std::optional<QString>> pickerStarts;
    QStringList asked;
    // An empty optional means that the question was dismissed without an answer.
    std::optional<MissingSaveFolderChoice> answer = MissingSaveFolderChoice::recreate;
    // Receives the number of the opening, counted from 1. Throwing from it makes that opening
    // fail; left empty, openings succeed.
    std::function<void(int attempt)> pickerFailure;
    bool active = true;
    int prepareErrors = 0;

    QCoro::Task<QString> defaultFolder() override { co_return QString(defaultPath); }
    QCoro::Task<std::optional<QString>> openPicker(std::optional<QString> start) override {
        // Recorded before the failure hook runs, so failed openings count too and the list size is
        // the number of the current attempt.
        pickerStarts.append(start);
        if (pickerFailure) {
            pickerFailure(int(pickerStarts.size()));
        }
        // Echoes the start folder as the user's choice. An opening without a start folder
        // therefore looks like a cancelled dialog.
        co_return start;
    }
    QCoro::Task<std::optional<MissingSaveFolderChoice>> askMissingFolder(QString path) override {
        asked.append(path);
        co_return answer;
    }
    bool isActive() const override { return active; }
    void prepareFailed(const std::exception_ptr&) override { ++prepareErrors; }
};

// The rig is the picker's dialog and owner; the disk is the real one.
struct PickerHandle {
    // Shared with the ports, so the script stays readable after a picker made from them is gone.
    std::shared_ptr<PickerRig> rig = std::make_shared<PickerRig>();

    // Hands out a mutable rig from a const handle, which lets tests declare the handle const and
    // still change the script.
    PickerRig* operator->() const { return rig.get(); }
    // The same rig fills both the dialog and the owner port, so one object sees the calls to both.
    // The file port is created anew on each call.
    SaveFolderPicker::Ports ports() const { return {rig, rig, std::make_shared<WorkerSaveFolderFiles>()}; }
    SaveFolderPicker picker() const { return SaveFolderPicker(ports()); }
    std::optional<QString> choose(std::optional<QString> wanted) const {
        // The picker sits in a local until waitTask returns, so it outlives the task it started.
        auto p = picker();
        return waitTask(p.choose(std::move(wanted)));
    }
};

// A picker dialog over a script, for a single opening.
class ScriptedPicker final : public FolderPickerDialog {
public:
    explicit ScriptedPicker(std::function<QCoro::Task<std::optional<QString>>(std::optional<QString>)> open)
        : m_open(std::move(open)) {}
    QCoro::Task<std::optional<QString>> openPicker(std::optional<QString> start) override {
        // Not a coroutine itself: it passes on the task made by the stored function.
        return m_open(std::move(start));
    }

private:
    // A coroutine lambda reaches its captures through its closure object, and that closure lives
    // here. The picker must therefore outlive the tasks it hands out.
    std::function<QCoro::Task<std::optional<QString>>(std::optional<QString>)> m_open;
};

} // namespace

// QTest calls the private slots in turn and feeds a slot from the _data slot of the same name. No
// test reuses the folder or script of another.
class SaveFolderPickerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingDefaultIsCreatedWithoutAQuestion() {
        const PickerHandle rig;
        QCOMPARE(rig.choose(rig->defaultPath), rig->defaultPath);
        QVERIFY(rig->asked.isEmpty());
        QVERIFY(QFileInfo(rig->defaultPath).isDir());
    }

    // Letter case aside it is the default folder: created, never asked about.
    void wantedFolderDifferingOnlyInCaseIsTheDefault() {
        const PickerHandle rig;
        const QString wanted = rig->dir.filePath(u"DEFAULT"_s);
        // The result carries the spelling of the default path, not the wanted one: DEFAULT goes in
        // and Default comes out. On a case-sensitive disk that also decides which folder gets
        // created.
        QCOMPARE(rig.choose(wanted), rig->defaultPath);
        QVERIFY(rig->asked.isEmpty());
        QVERIFY(QFileInfo(rig->defaultPath).isDir());
    }

    // None of these is an absolute folder path, and the tilde is not expanded to a home folder.
    // They lead straight to the default, without the question that a missing folder gets.
    void unusableWantedFoldersOpenAtTheDefault_data() {
        QTest::addColumn<QString>("wanted");
        QTest::newRow("home shorthand") << "~/Videos";
        QTest::newRow("relative") << "Videos";
        QTest::newRow("blank") << "  ";
    }
    void unusableWantedFoldersOpenAtTheDefault() {
        QFETCH(QString, wanted);
        const PickerHandle rig;
        QCOMPARE(rig.choose(wanted), rig->defaultPath);
        QVERIFY(rig->asked.isEmpty());
    }

    void aFileInTheWayMeansTheDefault() {
        const PickerHandle rig;
        const QString file = rig->dir.filePath(u"file"_s);
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        // The path exists, so it is not a missing folder and recreating it is never offered.
        QCOMPARE(rig.choose(file), rig->defaultPath);
        QVERIFY(rig->asked.isEmpty());
    }

    void missingFolderIsRecreatedAfterOneQuestion() {
        const PickerHandle rig;
        // Two levels are missing, so recreating has to make the parent as well.
        const QString wanted = rig->dir.filePath(u"gone/deeper"_s);
        // The folder vanishes again before the picker opens: recreated without a second question.
        rig->pickerFailure = [&](int attempt) {
            // Opening 1 deletes the folder that was just recreated and fails; opening 2 passes.
            // That gives two recorded starts but one question, as the first answer also covers the
            // retry.
            if (attempt == 1) {
                QDir(wanted).removeRecursively();
                throw std::runtime_error("PathNotFoundException: HRESULT 0x80070003");
            }
        };
        QCOMPARE(rig.choose(wanted), wanted);
        QCOMPARE(rig->asked, QStringList{wanted});
        QCOMPARE(rig->pickerStarts.size(), 2);
        QVERIFY(QFileInfo(wanted).isDir());
    }

    // The folder cannot be recreated (a file stands where a parent should be):
    // the error is reported and the picker opens at the default folder.
    void unrecreatableFolderFallsBackToTheDefault() {
        const PickerHandle rig;
        const QString file = rig->dir.filePath(u"file"_s);
        QFile(file).open(QIODevice::WriteOnly);
        // The path below the file does not exist, so the question is asked and answered with
        // recreate. Creating it then fails, prepareFailed is called once, and choose still returns
        // a folder.
        QCOMPARE(rig.choose(file + u"/sub"_s), rig->defaultPath);
        QCOMPARE(rig->asked.size(), 1);
        QCOMPARE(rig->prepareErrors, 1);
    }

    void secondPickerFailurePropagates() {
        const PickerHandle rig;
        // Throws on both openings. The first failure is retried because its text names a missing
        // path; the second leaves choose, so exactly two openings are recorded and there is no
        // endless loop.
        rig->pickerFailure = [](int) { throw std::runtime_error("0x80070002"); };
        auto picker = rig.picker();
        QVERIFY(failureOf(picker.choose(rig->defaultPath)));
        QCOMPARE(rig->pickerStarts.size(), 2);
    }

    void answersToTheQuestion_data() {
        // Held as an int so that -1 can express a dismissed question, which has no enum value.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opensAtDefault");
        QTest::newRow("default") << int(MissingSaveFolderChoice::useDefault) << true;
        QTest::newRow("cancel") << int(MissingSaveFolderChoice::cancel) << false;
        QTest::newRow("dismissed") << -1 << false;
    }
    void answersToTheQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, opensAtDefault);
        const PickerHandle rig;
        rig->answer = answer < 0 ? std::nullopt : std::optional(MissingSaveFolderChoice(answer));
        const auto chosen = rig.choose(rig->dir.filePath(u"gone"_s));
        QCOMPARE(chosen.has_value(), opensAtDefault);
        // Cancelling and dismissing end before the dialog, so no opening is recorded for them.
        QCOMPARE(rig->pickerStarts.size(), opensAtDefault ? 1 : 0);
    }

    void defaultThatIsAFileFails() {
        const PickerHandle rig;
        // With a file at the default path there is nothing left to fall back to, so choose fails
        // with an error instead of returning an empty choice.
        QFile(rig->defaultPath).open(QIODevice::WriteOnly);
        auto picker = rig.picker();
        QVERIFY(failureOf(picker.choose(std::nullopt)));
    }

    void aGoneCallerOpensNothing() {
        const PickerHandle rig;
        // An inactive owner ends the run quietly: an empty result, no exception and no dialog,
        // even for the default folder.
        rig->active = false;
        QVERIFY(!rig.choose(rig->defaultPath));
        QVERIFY(rig->pickerStarts.isEmpty());
    }

    void recognisesMissingPaths_data() {
        // Kind 0 puts the text into a FileSystemException as its numeric system code; kind 1 uses
        // it as the message of a plain runtime_error.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("missing");
        QTest::newRow("code 2") << 0 << "2" << true;
        QTest::newRow("code 3") << 0 << "3" << true;
        QTest::newRow("code 5") << 0 << "5" << false;
        QTest::newRow("hresult capitals") << 1 << "Failed: HRESULT 0X80070003 while opening" << true;
        // One more digit follows 0x80070003, making it a different number, so a plain substring
        // search would wrongly accept it.
        QTest::newRow("hresult runs on") << 1 << "0x800700034" << false;
    }
    void recognisesMissingPaths() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        std::exception_ptr error =
            kind == 0 ? std::make_exception_ptr(
                            FileSystemException(u"x"_s, u"/p"_s, OsError{u"open"_s, text.toInt()}))
                      : std::make_exception_ptr(std::runtime_error(text.toStdString()));
        QTEST(SaveFolderPicker::isMissingPathError(error), "missing");
    }

    // Each port is required: a picker without one fails where it is made, naming it.
    void aMissingPortIsNamed_data() {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("name");
        QTest::newRow("picker") << 0 << u"FolderPickerDialog"_s;
        QTest::newRow("owner") << 1 << u"SaveFolderOwner"_s;
        QTest::newRow("files") << 2 << u"SaveFolderFiles"_s;
        QTest::newRow("existing folder picker") << 3 << u"FolderPickerDialog"_s;
    }
    void aMissingPortIsNamed() {
        QFETCH(int, missing);
        QFETCH(QString, name);
        const PickerHandle rig;
        // A copy: resetting a pointer here leaves the rig alive in the handle.
        SaveFolderPicker::Ports ports = rig.ports();
        try {
            if (missing == 0) {
                ports.picker.reset();
            } else if (missing == 1) {
                ports.owner.reset();
            } else if (missing == 2) {
                ports.files.reset();
            } else {
                // Must throw by itself. The ports are complete in this case, so going on would
                // build a valid picker below and reach QFAIL.
                waitTask(SaveFolderPicker::openAtExistingFolder(std::nullopt, nullptr));
            }
            SaveFolderPicker picker(ports);
            QFAIL("a picker without a port was made");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(name), error.what());
        }
    }

    void opensAtAnExistingFolderOnly() {
        QTemporaryDir dir;
        QList<std::optional<QString>> starts;
        auto open = [&](std::optional<QString> start) -> QCoro::Task<std::optional<QString>> {
            starts.append(start);
            if (start) {
                // Fails for any given start folder, so the calls below can succeed only by opening
                // without one.
                throw std::runtime_error("0x80070002");
            }
            co_return u"/chosen"_s;
        };
        const auto picker = std::make_shared<ScriptedPicker>(open);
        QCOMPARE(waitTask(SaveFolderPicker::openAtExistingFolder(dir.filePath(u"nope"_s), picker)),
                 u"/chosen"_s);
        QCOMPARE(waitTask(SaveFolderPicker::openAtExistingFolder(dir.path(), picker)), u"/chosen"_s);
        // The first call drops the missing folder and opens once without a start. The second opens
        // at the existing directory, fails, and tries again without a start. Together that makes
        // three openings.
        QCOMPARE(starts, (QList<std::optional<QString>>{std::nullopt, dir.path(), std::nullopt}));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp; without
// it the class has no meta-object code to link.
KORVEL_TEST_CLASS(SaveFolderPickerTest);
#include "tst_save_folder_picker.moc"
