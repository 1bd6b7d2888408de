#include "command_bar_fixture.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

const QByteArray kLibraryDestinationHost = R"(
import QtQuick
import Korvel.Theme
Rectangle {
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
}
)";

LibraryCollection libraryDestinationCollection(const QString& id, const QString& name,
                                               std::optional<QString> parent = {}, qint64 position = 0)
{
    LibraryCollection c;
    c.id = id;
    c.name = name;
    c.nameKey = name.toLower();
    c.parentId = std::move(parent);
    c.siblingPosition = position;
    return c;
}

QCoro::Task<std::optional<LibraryDestinationChoice>> answerLibraryChoice(std::optional<LibraryDestinationChoice> c)
{
    co_return c;
}

// The header's library destination over plain values: the dialog answers
// what the test set, commits are recorded and may fail.
class FakeLibraryDestination final : public HeaderLibraryDestination, public HeaderLibraryDialogs {
public:
    std::optional<QString> collection;
    QString name = QStringLiteral("Library");
    std::optional<LibraryDestinationChoice> answer;
    bool failCommit = false;
    QList<std::optional<QString>> commits;
    QList<std::pair<bool, std::optional<QString>>> asked;
    QStringList errors;

    std::optional<QString> collectionId() const override { return collection; }
    QString label() const override { return name; }
    QCoro::Task<> commit(std::optional<QString> id) override
    {
        if (failCommit)
            throw std::runtime_error("Could not save the download destination");
        commits << id;
        co_return;
    }
    QCoro::Task<std::optional<LibraryDestinationChoice>> choose(QPointer<QObject>, bool own, std::optional<QString> id,
                                                                 std::optional<QRectF>) override
    {
        asked.append({own, id});
        return answerLibraryChoice(answer);
    }
    void showError(const QString& text) override { errors << text; }
};

// The library as the popover lists it: the root confirmed as the test set.
class FakeLibraryListing final : public LibraryDestinationListing {
public:
    explicit FakeLibraryListing(QList<LibraryCollection> collections) : m_collections(std::move(collections)) {}

    bool confirmed = false;

    QCoro::Task<bool> ensureRootConfirmed() override { co_return confirmed; }
    QCoro::Task<Result<QList<LibraryCollection>>> collections() override
    {
        co_return Result<QList<LibraryCollection>>::success(m_collections);
    }
    QString rootLabel() const override { return QStringLiteral("Library"); }

private:
    QList<LibraryCollection> m_collections;
};

} // namespace

class LibraryDestinationTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CommandBarFixture> m_fx;

    FormatPresetExtended current() const { return m_fx->presets()->state().currentConfig; }
    void setOwnFolder(std::optional<QString> folder)
    {
        FormatPresetExtended config = current();
        config.saveLocation = std::move(folder);
        config.saveToVault = folder.has_value();
        waitTask(m_fx->presets()->updateConfig(config));
    }

private Q_SLOTS:
    void init() { m_fx = std::make_unique<CommandBarFixture>(); }
    void cleanup() { m_fx.reset(); }

    // Without its own folder the control names the default collection;
    // with one it shows that folder.
    void theLabelFollowsTheDestination()
    {
        const auto library = std::make_shared<FakeLibraryDestination>();
        library->name = QStringLiteral("Music");
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        row.setLibraryDestination(library, library);
        QVERIFY(row.libraryDestination());
        QCOMPARE(row.locationLabel(), QStringLiteral("Music"));
        QSignalSpy changed(&row, &AutomationRowModel::changed);
        library->name = QStringLiteral("Films");
        row.libraryDestinationChanged();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(row.locationLabel(), QStringLiteral("Films"));
        setOwnFolder(QStringLiteral("/media/elsewhere/Clips"));
        QCOMPARE(row.locationLabel(), QStringLiteral("Clips"));
    }

    // Root and collection choices commit and clear the configuration's own
    // folder; a dismissed dialog changes nothing; a failed commit says so and why.
    void choicesCommitTheDestination_data()
    {
        QTest::addColumn<std::optional<LibraryDestinationChoice>>("choice");
        QTest::addColumn<bool>("failCommit");
        QTest::addColumn<QList<std::optional<QString>>>("commits");
        QTest::addColumn<bool>("folderCleared");
        QTest::addColumn<bool>("error");
        const LibraryDestinationChoice root{LibraryDestinationChoiceType::root, std::nullopt};
        const LibraryDestinationChoice films{LibraryDestinationChoiceType::collection, QStringLiteral("col_films")};
        QTest::newRow("root") << std::optional(root) << false << QList<std::optional<QString>>{std::nullopt} << true
                              << false;
        QTest::newRow("collection") << std::optional(films) << false
                                    << QList<std::optional<QString>>{QStringLiteral("col_films")} << true << false;
        QTest::newRow("dismissed") << std::optional<LibraryDestinationChoice>() << false
                                   << QList<std::optional<QString>>{} << false << false;
        QTest::newRow("commit refused") << std::optional(films) << true << QList<std::optional<QString>>{} << false
                                        << true;
    }
    void choicesCommitTheDestination()
    {
        QFETCH(std::optional<LibraryDestinationChoice>, choice);
        QFETCH(bool, failCommit);
        QFETCH(QList<std::optional<QString>>, commits);
        QFETCH(bool, folderCleared);
        QFETCH(bool, error);
        const QString own = m_fx->downloads.filePath(QStringLiteral("Own"));
        setOwnFolder(own);
        const auto library = std::make_shared<FakeLibraryDestination>();
        library->collection = QStringLiteral("col_music");
        library->answer = choice;
        library->failCommit = failCommit;
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        row.setLibraryDestination(library, library);
        row.pressLocation(nullptr, QRectF(10, 20, 176, 40));
        QTRY_COMPARE(library->asked.size(), 1);
        // With its own folder the dialog is told so and gets no collection.
        QCOMPARE(library->asked.first(), std::pair(true, std::optional<QString>()));
        QTRY_COMPARE(library->commits, commits);
        QTRY_COMPARE(!current().saveLocation, folderCleared);
        QCOMPARE(current().saveToVault, !folderCleared);
        // The failure names its cause.
        QTRY_COMPARE(library->errors, error ? QStringList{appText(QStringLiteral("common.error")) +
                                                          QStringLiteral(": Could not save the download destination")}
                                            : QStringList{});
    }

    // A folder elsewhere goes through the save-location edit; only a new
    // folder drops the default collection.
    void aComputerFolderDropsTheCollectionOnlyWhenItChanged_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void aComputerFolderDropsTheCollectionOnlyWhenItChanged()
    {
        QFETCH(bool, picked);
        const QString folder = m_fx->downloads.filePath(QStringLiteral("Picked"));
        QDir().mkpath(folder);
        if (picked)
            m_fx->nextFolder = folder;
        const auto library = std::make_shared<FakeLibraryDestination>();
        library->collection = QStringLiteral("col_music");
        library->answer = LibraryDestinationChoice{LibraryDestinationChoiceType::computerFolder, std::nullopt};
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        row.setLibraryDestination(library, library);
        QObject view;
        row.pressLocation(&view);
        QTRY_COMPARE(m_fx->wantedFolders.size(), 1);
        QCOMPARE(library->asked.first(), std::pair(false, std::optional(QStringLiteral("col_music"))));
        if (picked) {
            QTRY_COMPARE(current().saveLocation, std::optional(folder));
            QTRY_COMPARE(library->commits, QList<std::optional<QString>>{std::nullopt});
        } else {
            QTRY_VERIFY(!m_fx->edits->saveLocationEditRunning());
            QVERIFY(library->commits.isEmpty());
            QVERIFY(!current().saveLocation);
        }
    }

    // Each port is required: a location control or a popover without one
    // fails where it is handed over, naming it.
    void aMissingPortIsNamed_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("name");
        QTest::newRow("destination") << 0 << QStringLiteral("HeaderLibraryDestination");
        QTest::newRow("dialogs") << 1 << QStringLiteral("HeaderLibraryDialogs");
        QTest::newRow("listing") << 2 << QStringLiteral("LibraryDestinationListing");
    }
    void aMissingPortIsNamed()
    {
        QFETCH(int, missing);
        QFETCH(QString, name);
        const auto library = std::make_shared<FakeLibraryDestination>();
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        QObject view;
        try {
            if (missing == 0)
                row.setLibraryDestination(nullptr, library);
            else if (missing == 1)
                row.setLibraryDestination(library, nullptr);
            else
                waitTask(showLibraryDestinationDialog(&view, nullptr, false, std::nullopt));
            QFAIL("a missing port was taken");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(name), error.what());
        }
        QVERIFY(!row.libraryDestination());
    }

    // The popover lists the root, the collections as a tree and a folder
    // elsewhere, marks the current destination and answers the tapped one;
    // an unconfirmed root shows nothing.
    void thePopoverAnswersTheTappedEntry_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void thePopoverAnswersTheTappedEntry()
    {
        QFETCH(bool, dark);
        auto view = makeView(kLibraryDestinationHost, {{QStringLiteral("dark"), dark}}, QSize(900, 600));
        QVERIFY(view);
        const QList<LibraryCollection> collections{
            libraryDestinationCollection(QStringLiteral("col_b"), QStringLiteral("Music"), {}, 1),
            libraryDestinationCollection(QStringLiteral("col_a"), QStringLiteral("Films"), {}, 0),
            libraryDestinationCollection(QStringLiteral("col_c"), QStringLiteral("Live sets"), QStringLiteral("col_b"))};
        const auto listing = std::make_shared<FakeLibraryListing>(collections);
        QCOMPARE(waitTask(showLibraryDestinationDialog(view->rootObject(), listing, false, QStringLiteral("col_c"))),
                 std::nullopt);
        QVERIFY(!findAnywhere(*view, QStringLiteral("library-destination-popover")));

        listing->confirmed = true;
        auto showing = showLibraryDestinationDialog(view->rootObject(), listing, false, QStringLiteral("col_c"), true,
                                                    QRectF(120, 80, 176, 40));
        QObject* popover = nullptr;
        QTRY_VERIFY((popover = findAnywhere(*view, QStringLiteral("library-destination-popover"))) &&
                    popover->property("opened").toBool());
        auto* model = popover->property("model").value<LibraryDestinationDialogModel*>();
        QVERIFY(model);
        QStringList labels;
        QList<int> depths;
        int selected = -1;
        const QList<LibraryDestinationEntry> entries = model->entries();
        for (int i = 0; i < entries.size(); ++i) {
            const LibraryDestinationEntry& e = entries.at(i);
            labels << e.label;
            depths << e.depth;
            if (e.selected)
                selected = i;
        }
        const QStringList expected{QStringLiteral("Library"), QStringLiteral("Films"), QStringLiteral("Music"),
                                   QStringLiteral("Live sets"), appText(QStringLiteral("configDialog.changeFolder"))};
        QCOMPARE(labels, expected);
        QCOMPARE(depths, (QList<int>{0, 1, 1, 2, 0}));
        QCOMPARE(selected, 3);
        QCOMPARE(popover->property("y").toDouble(), 126.0);
        QVERIFY(saveShot(*view, dark ? QStringLiteral("library-destination-dark")
                                     : QStringLiteral("library-destination-light")));
        model->choose(1);
        const std::optional<LibraryDestinationChoice> choice = waitTask(std::move(showing));
        QCOMPARE(choice, (LibraryDestinationChoice{LibraryDestinationChoiceType::collection, QStringLiteral("col_a")}));
    }
};

KORVEL_TEST_CLASS(LibraryDestinationTest);
#include "tst_library_destination.moc"
