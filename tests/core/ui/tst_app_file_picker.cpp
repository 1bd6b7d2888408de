#include "core/ui/app_file_picker.h"
#include "core/ui/file_dialog_backend.h"
#include "core/ui/quick_file_dialog_backend.h"
#include "core/utils/files/file_system_exception.h"
#include "support/fake_file_dialogs.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace korvel;

Q_DECLARE_METATYPE(QList<FileFilter>)
Q_DECLARE_METATYPE(FilePickType)

using test::FakeFileDialogs;

// The open, save and folder dialogs: what they offer, what they refuse before
// opening, and what they answer, over a fake desktop and over Qt Quick Dialogs.
class AppFilePickerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_scratch;
    std::shared_ptr<FakeFileDialogs> m_backend;
    std::unique_ptr<AppFilePicker> m_picker;

    static FileFilter videos() {
        return {QStringLiteral("Videos (*.avi,*.flv,*.mkv,*.mov,*.mp4,*.mpeg,*.webm,*.wmv)"),
                QStringLiteral("*.avi;*.flv;*.mkv;*.mov;*.mp4;*.mpeg;*.webm;*.wmv")};
    }
    static FileFilter images() {
        return {QStringLiteral("Images (*.bmp,*.gif,*.jpeg,*.jpg,*.png)"), QStringLiteral("*.bmp;*.gif;*.jpeg;*.jpg;*.png")};
    }

    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(m_scratch.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

    // The dialog the Qt Quick backend put over the window, once it is there.
    static QObject* openDialog(QQuickView& view) {
        QObject* dialog = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (dialog = view.findChild<QObject*>(QStringLiteral("app-file-dialog"))); });
        return shown ? dialog : nullptr;
    }

    // A window of the application for the dialogs to open over.
    static bool showWindow(QQuickView& view) {
        view.setColor(Qt::white);
        view.resize(800, 600);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    // An item of the scene by its name, wherever it sits (the dialog's list
    // rows belong to the item tree only).
    static QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
        if (item->objectName() == name)
            return item;
        const QList<QQuickItem*> children = item->childItems();
        for (QQuickItem* child : children) {
            if (QQuickItem* found = itemNamed(child, name))
                return found;
        }
        return nullptr;
    }

    // The folder dialog's "Open" button, once Qt has made it.
    static QQuickItem* openButton(QQuickView& view) {
        const QList<QQuickItem*> items = view.findChildren<QQuickItem*>();
        for (QQuickItem* item : items) {
            if (item->metaObject()->indexOfProperty("checkable") >= 0 &&
                item->property("text").toString() == QStringLiteral("Open"))
                return item;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() {
        m_backend = std::make_shared<FakeFileDialogs>();
        m_picker = std::make_unique<AppFilePicker>(m_backend);
    }

    void filtersFollowTheFileType_data() {
        QTest::addColumn<FilePickType>("type");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QList<FileFilter>>("filters");
        QTest::newRow("any") << FilePickType::any << QStringList()
                             << QList<FileFilter>{{QStringLiteral("All Files (*.*)"), QStringLiteral("*.*")}};
        QTest::newRow("media, videos first") << FilePickType::media << QStringList()
                                             << QList<FileFilter>{videos(), images()};
        QTest::newRow("image") << FilePickType::image << QStringList() << QList<FileFilter>{images()};
        QTest::newRow("video") << FilePickType::video << QStringList() << QList<FileFilter>{videos()};
        QTest::newRow("audio") << FilePickType::audio << QStringList()
                               << QList<FileFilter>{{QStringLiteral("Audios (*.aac,*.midi,*.mp3,*.ogg,*.wav,*.m4a)"),
                                                     QStringLiteral("*.aac;*.midi;*.mp3;*.ogg;*.wav;*.m4a")}};
        QTest::newRow("custom subtitles")
            << FilePickType::custom << QStringList{QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"),
                                                   QStringLiteral("vtt")}
            << QList<FileFilter>{{QStringLiteral("Files (*.srt,*.ass,*.ssa,*.vtt)"),
                                  QStringLiteral("*.srt;*.ass;*.ssa;*.vtt")}};
    }
    void filtersFollowTheFileType() {
        QFETCH(FilePickType, type);
        QFETCH(QStringList, extensions);
        QFETCH(QList<FileFilter>, filters);
        QCOMPARE(fileFiltersFor(type, extensions), filters);
        m_backend->files = std::nullopt;
        QVERIFY(!test::waitTask(m_picker->pickFiles(QStringLiteral("Open"), type, extensions)));
        QCOMPARE(m_backend->requests.back().filters, filters);
    }

    // Qt's dialogs read the names a type matches from its parentheses, split at spaces.
    void qtDialogsReadEachPattern() {
        QCOMPARE(QuickFileDialogBackend::nameFilter(fileFiltersFor(FilePickType::custom,
                                                                   {QStringLiteral("srt"), QStringLiteral("vtt")})
                                                        .front()),
                 QStringLiteral("Files (*.srt *.vtt)"));
        QCOMPARE(QuickFileDialogBackend::nameFilter(images()), QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png)"));
        QCOMPARE(QuickFileDialogBackend::nameFilter(fileFiltersFor(FilePickType::any).front()),
                 QStringLiteral("All Files (*.*)"));
    }

    // Each chosen file in the dialog's order, with its size; a file gone since is 0.
    void pickedFilesCarryNameAndSize() {
        const QString first = write(QStringLiteral("b clip.mp4"), QByteArray(1234, 'v'));
        const QString second = write(QStringLiteral("a.png"), QByteArray(10, 'i'));
        const QString gone = m_scratch.filePath(QStringLiteral("gone.mkv"));
        m_backend->files = QStringList{first, second, gone};
        const auto picked = test::waitTask(m_picker->pickFiles(QStringLiteral("Open media"), FilePickType::media, {}, true));
        QVERIFY(picked);
        QCOMPARE(picked->size(), size_t(3));
        QCOMPARE(picked->at(0).path, first);
        QCOMPARE(picked->at(0).name, QStringLiteral("b clip.mp4"));
        QCOMPARE(picked->at(0).size, qint64(1234));
        QCOMPARE(picked->at(1).size, qint64(10));
        QCOMPARE(picked->at(2).name, QStringLiteral("gone.mkv"));
        QCOMPARE(picked->at(2).size, qint64(0));
        QCOMPARE(m_backend->requests.back().title, QStringLiteral("Open media"));
        QVERIFY(m_backend->requests.back().multiple);
    }

    void aSuggestedNameWithReservedCharactersIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("plain") << QStringLiteral("report.json") << false;
        QTest::newRow("spaces and dots") << QStringLiteral("my report.v2.json") << false;
        for (const QChar c : QStringLiteral("<>:/\\|?*\""))
            QTest::addRow("with %c", c.toLatin1()) << (QStringLiteral("a") + c + QStringLiteral("b.json")) << true;
    }
    void aSuggestedNameWithReservedCharactersIsRefused() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        m_backend->path = m_scratch.filePath(name);
        try {
            const auto chosen = test::waitTask(m_picker->saveFile(QStringLiteral("Export"), name, FilePickType::custom,
                                                                  {QStringLiteral("json")}));
            QVERIFY(!refused);
            QCOMPARE(chosen.value_or(QStringLiteral("<none>")), m_backend->path.value());
            QCOMPARE(m_backend->requests.back().suggestedName, name);
            QCOMPARE(m_backend->requests.back().filters.front().pattern, QStringLiteral("*.json"));
        } catch (const FilePickerArgumentError& error) {
            QVERIFY(refused);
            QCOMPARE(error.name(), QStringLiteral("fileName"));
            QCOMPARE(error.message(), QStringLiteral("reserved characters"));
            QVERIFY(m_backend->requests.empty());
        }
    }

    void theFolderDialogOpensOnlyAtAnExistingFolder() {
        m_backend->path = m_scratch.path();
        QCOMPARE(test::waitTask(m_picker->getDirectoryPath(QStringLiteral("Save to"), m_scratch.path())),
                 m_scratch.path());
        QCOMPARE(m_backend->requests.back().startFolder, m_scratch.path());
        QCOMPARE(m_backend->requests.back().title, QStringLiteral("Save to"));

        QVERIFY(test::waitTask(m_picker->getDirectoryPath()));
        QCOMPARE(m_backend->requests.back().title, QString());
        QVERIFY(!m_backend->requests.back().startFolder);

        const size_t asked = m_backend->requests.size();
        try {
            test::waitTask(m_picker->getDirectoryPath(QStringLiteral("Save to"), m_scratch.filePath(QStringLiteral("nope"))));
            QFAIL("a missing folder opened a dialog");
        } catch (const FileSystemException& error) {
            QCOMPARE(error.osError().code, kErrorFileNotFound);
            QCOMPARE(error.path(), m_scratch.filePath(QStringLiteral("nope")));
        }
        QCOMPARE(m_backend->requests.size(), asked);
    }

    void cancelAnswersNone() {
        QVERIFY(!test::waitTask(m_picker->pickFiles(QStringLiteral("Open"))));
        QVERIFY(!test::waitTask(m_picker->saveFile(QStringLiteral("Save"), QStringLiteral("a.txt"))));
        QVERIFY(!test::waitTask(m_picker->getDirectoryPath()));
    }

    // The real dialogs of Qt Quick Dialogs over a window of the application.
    void qtQuickDialogsAnswerOverTheWindow() {
        QQuickView view;
        QVERIFY(showWindow(view));
        AppFilePicker picker(std::make_shared<QuickFileDialogBackend>());

        auto choosing = picker.getDirectoryPath(QStringLiteral("Save to"), m_scratch.path());
        QObject* folderDialog = openDialog(view);
        QVERIFY(folderDialog);
        QCOMPARE(folderDialog->property("title").toString(), QStringLiteral("Save to"));
        QCOMPARE(folderDialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(m_scratch.path()));
        folderDialog->setProperty("selectedFolder", QUrl::fromLocalFile(m_scratch.path()));
        QMetaObject::invokeMethod(folderDialog, "accept");
        QCOMPARE(test::waitTask(std::move(choosing)), m_scratch.path());
        QTRY_VERIFY(!view.findChild<QObject*>(QStringLiteral("app-file-dialog")));

        auto opening = picker.pickFiles(QStringLiteral("Open"), FilePickType::video);
        QObject* fileDialog = openDialog(view);
        QVERIFY(fileDialog);
        QCOMPARE(fileDialog->property("nameFilters").toStringList(),
                 QStringList{QuickFileDialogBackend::nameFilter(videos())});
        // Like the others it opens at home, never in the working folder of the process.
        QCOMPARE(fileDialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
        QMetaObject::invokeMethod(fileDialog, "reject");
        QVERIFY(!test::waitTask(std::move(opening)));
        QTRY_VERIFY(!view.findChild<QObject*>(QStringLiteral("app-file-dialog")));

        // The save dialog opens in the home folder with the suggested name;
        // accepting it answers that path (nothing is written).
        auto saving = picker.saveFile(QStringLiteral("Export"), QStringLiteral("report.json"));
        QObject* saveDialog = openDialog(view);
        QVERIFY(saveDialog);
        QMetaObject::invokeMethod(saveDialog, "accept");
        QCOMPARE(test::waitTask(std::move(saving)).value_or(QString()), QDir::home().filePath(QStringLiteral("report.json")));
    }

    // Qt's folder dialog, as a person uses it: "Open" chooses the folder the
    // dialog shows, also an empty one and also after going into another
    // folder, unless a row of its list was picked; without a start folder it
    // opens at home, never in the working folder of the process.
    void theFolderDialogChoosesTheFolderItShows_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("enter");
        QTest::addColumn<QString>("answer");
        QTest::newRow("an empty folder") << "empty" << "" << "empty";
        QTest::newRow("a folder with subfolders") << "parent" << "" << "parent";
        QTest::newRow("after going into an empty one") << "parent" << "parent/inner" << "parent/inner";
        QTest::newRow("no start folder") << "" << "" << "~";
    }
    void theFolderDialogChoosesTheFolderItShows() {
        QFETCH(QString, start);
        QFETCH(QString, enter);
        QFETCH(QString, answer);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("empty")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("parent/inner")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("parent/second")));
        QQuickView view;
        QVERIFY(showWindow(view));
        AppFilePicker picker(std::make_shared<QuickFileDialogBackend>());

        const std::optional<QString> startFolder =
            start.isEmpty() ? std::nullopt : std::optional<QString>(root.filePath(start));
        auto choosing = picker.getDirectoryPath(QStringLiteral("Save to"), startFolder);
        QObject* dialog = openDialog(view);
        QVERIFY(dialog);
        if (!enter.isEmpty()) {
            // A double click on the list's first row, as a person goes into a
            // folder. Qt's list shows the working folder for a moment before it
            // has read the start folder; the person clicks what the start folder shows.
            QQuickItem* row = nullptr;
            const QString inside = root.filePath(start) + QLatin1Char('/');
            QTRY_VERIFY((row = itemNamed(view.contentItem(), QStringLiteral("folderDialogDelegate0"))) &&
                        row->isVisible() && row->width() > 0 &&
                        row->property("file").toUrl().toLocalFile().startsWith(inside));
            const QPoint middle = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
            QTest::mouseDClick(&view, Qt::LeftButton, {}, middle);
            QTRY_COMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(root.filePath(enter)));
        }
        QQuickItem* open = nullptr;
        QTRY_VERIFY((open = openButton(view)) && open->isVisible() && open->isEnabled());
        const QPointF centre = open->mapToScene(QPointF(open->width() / 2, open->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
        const QString expected = answer == QLatin1String("~") ? QDir::homePath() : root.filePath(answer);
        const std::optional<QString> chosen = test::waitTask(std::move(choosing));
        QCOMPARE(chosen.value_or(QStringLiteral("none")), expected);
    }

    // With no window on screen the dialog opens in a window kept for such
    // dialogs, shown while Qt draws the dialog in it and hidden once it is
    // answered; closing that window cancels the dialog. Every step here runs
    // before the event loop turns, so nothing is drawn: Qt's folder dialog
    // keeps a few icon textures each time it is drawn (the gallery draws it).
    void withoutAWindowTheDialogHasAWindowOfItsOwn() {
        AppFilePicker picker(std::make_shared<QuickFileDialogBackend>());
        QVERIFY(!QuickFileDialogBackend::ownerWindow());

        auto choosing = picker.getDirectoryPath(QStringLiteral("Save to"), m_scratch.path());
        QPointer<QQuickWindow> own = QuickFileDialogBackend::ownerWindow();
        QVERIFY(own);
        QCOMPARE(own->title(), QStringLiteral("Save to"));
        QObject* dialog = own->findChild<QObject*>(QStringLiteral("app-file-dialog"));
        QVERIFY(dialog);
        dialog->setProperty("selectedFolder", QUrl::fromLocalFile(m_scratch.path()));
        QMetaObject::invokeMethod(dialog, "accept");
        // The answer arrives as a queued call; the window has not drawn yet.
        QCoreApplication::sendPostedEvents();
        QVERIFY(!own->isVisible());
        QCOMPARE(test::waitTask(std::move(choosing)), m_scratch.path());
        QVERIFY(!QuickFileDialogBackend::ownerWindow());
        QTRY_VERIFY(!own->findChild<QObject*>(QStringLiteral("app-file-dialog")));

        // Two dialogs at once share the window, which hides after the last answer.
        auto first = picker.getDirectoryPath(QStringLiteral("First"));
        auto second = picker.getDirectoryPath(QStringLiteral("Second"));
        const QList<QObject*> both = own->findChildren<QObject*>(QStringLiteral("app-file-dialog"));
        QCOMPARE(both.size(), 2);
        QMetaObject::invokeMethod(both.at(0), "reject");
        QCoreApplication::sendPostedEvents();
        QVERIFY(own->isVisible());
        QMetaObject::invokeMethod(both.at(1), "reject");
        QCoreApplication::sendPostedEvents();
        QVERIFY(!own->isVisible());
        QVERIFY(!test::waitTask(std::move(first)));
        QVERIFY(!test::waitTask(std::move(second)));
        QTRY_VERIFY(!own->findChild<QObject*>(QStringLiteral("app-file-dialog")));

        // The same window holds the next dialog, under that dialog's title.
        auto opening = picker.pickFiles(QStringLiteral("Open"));
        QCOMPARE(QuickFileDialogBackend::ownerWindow(), own.data());
        QCOMPARE(own->title(), QStringLiteral("Open"));
        own->close();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!test::waitTask(std::move(opening)));
        QVERIFY(!QuickFileDialogBackend::ownerWindow());
        QTRY_VERIFY(!own->findChild<QObject*>(QStringLiteral("app-file-dialog")));
        QVERIFY(own);
    }
};

KORVEL_TEST_CLASS(AppFilePickerTest);
#include "tst_app_file_picker.moc"
