#include "core/utils/files/file_system_exception.h"
#include "features/url_intake/domain/save_folder_picker.h"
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
struct PickerRig {
    QTemporaryDir dir;
    QString defaultFolder = dir.filePath(u"Default"_s);
    QList<std::optional<QString>> pickerStarts;
    QStringList asked;
    std::optional<MissingSaveFolderChoice> answer = MissingSaveFolderChoice::recreate;
    std::function<void(int attempt)> pickerFailure;
    bool active = true;
    int prepareErrors = 0;

    SaveFolderPicker picker() {
        SaveFolderPicker::Callbacks callbacks;
        callbacks.resolveDefault = [this]() -> QCoro::Task<QString> { co_return QString(defaultFolder); };
        callbacks.openPicker = [this](std::optional<QString> start) -> QCoro::Task<std::optional<QString>> {
            pickerStarts.append(start);
            if (pickerFailure) {
                pickerFailure(int(pickerStarts.size()));
            }
            co_return start;
        };
        callbacks.askMissingFolder =
            [this](QString path) -> QCoro::Task<std::optional<MissingSaveFolderChoice>> {
            asked.append(path);
            co_return answer;
        };
        callbacks.isActive = [this] { return active; };
        callbacks.onPrepareError = [this](const std::exception_ptr&) { ++prepareErrors; };
        return SaveFolderPicker(std::move(callbacks));
    }
    std::optional<QString> choose(std::optional<QString> wanted) {
        auto p = picker();
        return waitTask(p.choose(std::move(wanted)));
    }
};

} // namespace

class SaveFolderPickerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingDefaultIsCreatedWithoutAQuestion() {
        PickerRig rig;
        QCOMPARE(rig.choose(rig.defaultFolder), rig.defaultFolder);
        QVERIFY(rig.asked.isEmpty());
        QVERIFY(QFileInfo(rig.defaultFolder).isDir());
    }

    // Letter case aside it is the default folder: created, never asked about.
    void wantedFolderDifferingOnlyInCaseIsTheDefault() {
        PickerRig rig;
        const QString wanted = rig.dir.filePath(u"DEFAULT"_s);
        QCOMPARE(rig.choose(wanted), rig.defaultFolder);
        QVERIFY(rig.asked.isEmpty());
        QVERIFY(QFileInfo(rig.defaultFolder).isDir());
    }

    void unusableWantedFoldersOpenAtTheDefault_data() {
        QTest::addColumn<QString>("wanted");
        QTest::newRow("home shorthand") << "~/Videos";
        QTest::newRow("relative") << "Videos";
        QTest::newRow("blank") << "  ";
    }
    void unusableWantedFoldersOpenAtTheDefault() {
        QFETCH(QString, wanted);
        PickerRig rig;
        QCOMPARE(rig.choose(wanted), rig.defaultFolder);
        QVERIFY(rig.asked.isEmpty());
    }

    void aFileInTheWayMeansTheDefault() {
        PickerRig rig;
        const QString file = rig.dir.filePath(u"file"_s);
        QFile(file).open(QIODevice::WriteOnly);
        QCOMPARE(rig.choose(file), rig.defaultFolder);
        QVERIFY(rig.asked.isEmpty());
    }

    void missingFolderIsRecreatedAfterOneQuestion() {
        PickerRig rig;
        const QString wanted = rig.dir.filePath(u"gone/deeper"_s);
        // The folder vanishes again before the picker opens: recreated without a second question.
        rig.pickerFailure = [&](int attempt) {
            if (attempt == 1) {
                QDir(wanted).removeRecursively();
                throw std::runtime_error("PathNotFoundException: HRESULT 0x80070003");
            }
        };
        QCOMPARE(rig.choose(wanted), wanted);
        QCOMPARE(rig.asked, QStringList{wanted});
        QCOMPARE(rig.pickerStarts.size(), 2);
        QVERIFY(QFileInfo(wanted).isDir());
    }

    // The folder cannot be recreated (a file stands where a parent should be):
    // the error is reported and the picker opens at the default folder.
    void unrecreatableFolderFallsBackToTheDefault() {
        PickerRig rig;
        const QString file = rig.dir.filePath(u"file"_s);
        QFile(file).open(QIODevice::WriteOnly);
        QCOMPARE(rig.choose(file + u"/sub"_s), rig.defaultFolder);
        QCOMPARE(rig.asked.size(), 1);
        QCOMPARE(rig.prepareErrors, 1);
    }

    void secondPickerFailurePropagates() {
        PickerRig rig;
        rig.pickerFailure = [](int) { throw std::runtime_error("0x80070002"); };
        auto picker = rig.picker();
        QVERIFY(failureOf(picker.choose(rig.defaultFolder)));
        QCOMPARE(rig.pickerStarts.size(), 2);
    }

    void answersToTheQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opensAtDefault");
        QTest::newRow("default") << int(MissingSaveFolderChoice::useDefault) << true;
        QTest::newRow("cancel") << int(MissingSaveFolderChoice::cancel) << false;
        QTest::newRow("dismissed") << -1 << false;
    }
    void answersToTheQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, opensAtDefault);
        PickerRig rig;
        rig.answer = answer < 0 ? std::nullopt : std::optional(MissingSaveFolderChoice(answer));
        const auto chosen = rig.choose(rig.dir.filePath(u"gone"_s));
        QCOMPARE(chosen.has_value(), opensAtDefault);
        QCOMPARE(rig.pickerStarts.size(), opensAtDefault ? 1 : 0);
    }

    void defaultThatIsAFileFails() {
        PickerRig rig;
        QFile(rig.defaultFolder).open(QIODevice::WriteOnly);
        auto picker = rig.picker();
        QVERIFY(failureOf(picker.choose(std::nullopt)));
    }

    void aGoneCallerOpensNothing() {
        PickerRig rig;
        rig.active = false;
        QVERIFY(!rig.choose(rig.defaultFolder));
        QVERIFY(rig.pickerStarts.isEmpty());
    }

    void recognisesMissingPaths_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("missing");
        QTest::newRow("code 2") << 0 << "2" << true;
        QTest::newRow("code 3") << 0 << "3" << true;
        QTest::newRow("code 5") << 0 << "5" << false;
        QTest::newRow("hresult capitals") << 1 << "Failed: HRESULT 0X80070003 while opening" << true;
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

    void opensAtAnExistingFolderOnly() {
        QTemporaryDir dir;
        QList<std::optional<QString>> starts;
        auto open = [&](std::optional<QString> start) -> QCoro::Task<std::optional<QString>> {
            starts.append(start);
            if (start) {
                throw std::runtime_error("0x80070002");
            }
            co_return u"/chosen"_s;
        };
        QCOMPARE(waitTask(SaveFolderPicker::openAtExistingFolder(dir.filePath(u"nope"_s), open)),
                 u"/chosen"_s);
        QCOMPARE(waitTask(SaveFolderPicker::openAtExistingFolder(dir.path(), open)), u"/chosen"_s);
        QCOMPARE(starts, (QList<std::optional<QString>>{std::nullopt, dir.path(), std::nullopt}));
    }
};

KORVEL_TEST_CLASS(SaveFolderPickerTest);
#include "tst_save_folder_picker.moc"
