/*
 * Tests how the library destination of a download is chosen: the location control that shows and
 * changes it, the arithmetic that places its popover, the tree model inside, and the popover drawn
 * in a window. Two fakes play the library: one answers the control's destination and dialog ports
 * with a preset choice, the other lists a small fixed tree and can refuse reads or creations.
 * Tests set the fakes' fields, drive a model or a view, then read back what was recorded. The
 * fakes' tasks finish without waiting, while flows through the control or a view are polled with
 * QTRY checks. The window tests must set confirmed before the popover will show.
 */
#include "command_bar_fixture.h"
#include "features/command_bar/presentation/app_translate.h"
#include "features/command_bar/presentation/automation_row_model.h"
#include "features/command_bar/presentation/command_bar_view_values.h"
#include "features/command_bar/presentation/library_destination_dialog_model.h"
#include "features/command_bar/presentation/rename_pattern_dialog.h"
#include "support/shot_rows.h"
#include "support/test_registry.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// Root item for the window tests. The required property dark has to be supplied through makeView,
// and animations are off once the item completes, ahead of anything a test opens over it.
const QByteArray kLibraryDestinationHost = R"(
import QtQuick
import Korvel.Theme
Rectangle {
    required property bool dark
    color: Theme.roles.background
    Component.onCompleted: { Theme.animationsDisabled = true; Theme.dark = dark; }
}
)";

// Fills the fields these tests rely on. nameKey is the lower-cased name, so "Live sets" gets "live
// sets". Without a parent the collection lies directly under the root, and position orders
// siblings whatever their order in the list.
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

// Returns a task that has already finished. c is taken by value, so the coroutine owns its copy
// and later changes to the fake's answer don't reach it.
QCoro::Task<std::optional<LibraryDestinationChoice>> answerLibraryChoice(std::optional<LibraryDestinationChoice> c)
{
    co_return c;
}

// The header's library destination over plain values: the dialog answers
// what the test set, commits are recorded and may fail.
class FakeLibraryDestination final : public HeaderLibraryDestination, public HeaderLibraryDialogs {
public:
    // Both getters read these fields afresh, so a test may change them while a row is using the
    // fake.
    std::optional<QString> collection;
    QString name = QStringLiteral("Library");
    // An empty answer plays a dismissed dialog.
    std::optional<LibraryDestinationChoice> answer;
    bool failCommit = false;
    // Committed destinations in order. A nullopt element is the root, so a list holding one
    // nullopt differs from an empty list, which means nothing was committed.
    QList<std::optional<QString>> commits;
    // One pair for each time the dialog was asked: whether the configuration has its own folder,
    // and the collection to open at.
    QList<std::pair<bool, std::optional<QString>>> asked;
    QStringList errors;

    std::optional<QString> collectionId() const override { return collection; }
    QString label() const override { return name; }
    QCoro::Task<> commit(std::optional<QString> id) override
    {
        // commit is a coroutine, so the exception is kept in the task and rethrown where the task
        // is awaited. It comes before the append, so a refused commit leaves no record.
        if (failCommit)
            throw std::runtime_error("Could not save the download destination");
        commits << id;
        co_return;
    }
    // Not a coroutine itself: the request is noted during the call and the finished answer comes
    // from answerLibraryChoice. The view and the anchor are ignored.
    QCoro::Task<std::optional<LibraryDestinationChoice>> choose(QPointer<QObject>, bool own, std::optional<QString> id,
                                                                 std::optional<QRectF>) override
    {
        asked.append({own, id});
        return answerLibraryChoice(answer);
    }
    void showError(const QString& text) override { errors << text; }
};

// The library as the popover lists it: the root confirmed as the test set,
// the collections read or refused as it says.
class FakeLibraryListing final : public LibraryDestinationListing {
public:
    explicit FakeLibraryListing(QList<LibraryCollection> collections) : m_collections(std::move(collections)) {}

    // Starts false, so a test that wants the popover on screen has to set it before calling
    // showLibraryDestinationDialog.
    bool confirmed = false;
    bool refuse = false;
    // Refused reads count as well, which lets a test tell a repeated read from one that was
    // skipped.
    int reads = 0;

    QCoro::Task<bool> ensureRootConfirmed() override { co_return confirmed; }
    QCoro::Task<Result<QList<LibraryCollection>>> collections() override
    {
        ++reads;
        // A refusal arrives as a failed Result and not as an exception thrown out of the task.
        if (refuse)
            co_return Result<QList<LibraryCollection>>::failure(
                std::make_exception_ptr(std::runtime_error("the library database is locked")));
        co_return Result<QList<LibraryCollection>>::success(m_collections);
    }
    QString rootPath() const override { return QStringLiteral("/home/ana/Library"); }
    bool refuseCreate = false;
    // Name and parent of each creation that went through; a refused one isn't listed.
    QList<std::pair<QString, std::optional<QString>>> created;
    QCoro::Task<Result<LibraryCollection>> createCollection(QString name, std::optional<QString> parent) override
    {
        if (refuseCreate)
            co_return Result<LibraryCollection>::failure(
                std::make_exception_ptr(std::runtime_error("the disk is full")));
        // parent is copied into the record here, because it's moved into the new collection below.
        created.append({name, parent});
        // The new collection gets the id col_new whatever its name, so a test can recognise it in
        // the answer.
        co_return Result<LibraryCollection>::success(
            libraryDestinationCollection(QStringLiteral("col_new"), name, std::move(parent)));
    }

private:
    QList<LibraryCollection> m_collections;
};

// Films lies under the root, and so does Music, which holds Live sets, which holds 1999. Music is
// listed first although its position is 1 and that of Films is 0, so the expected rows, with Films
// first, show that the listing's order isn't simply kept.
const QList<LibraryCollection>& libraryDestinationTree()
{
    static const QList<LibraryCollection> tree{
        libraryDestinationCollection(QStringLiteral("col_b"), QStringLiteral("Music"), {}, 1),
        libraryDestinationCollection(QStringLiteral("col_a"), QStringLiteral("Films"), {}, 0),
        libraryDestinationCollection(QStringLiteral("col_c"), QStringLiteral("Live sets"), QStringLiteral("col_b")),
        libraryDestinationCollection(QStringLiteral("col_d"), QStringLiteral("1999"), QStringLiteral("col_c"))};
    return tree;
}

// Renders the visible rows as text, with one leading space per depth level and a trailing " *" on
// a selected row: Live sets at depth 1, selected, becomes " Live sets *". One comparison then
// covers order, depth, label and mark.
QStringList libraryDestinationLabels(const LibraryDestinationDialogModel& model)
{
    QStringList out;
    for (const LibraryDestinationEntry& e : model.entries())
        out << QString(QLatin1Char(' ')).repeated(e.depth) + e.label + (e.selected ? QStringLiteral(" *") : QString());
    return out;
}

} // namespace

// Each test, and each data row of it, gets a fresh fixture from init, so a folder set in one
// doesn't show in the next. Row models are locals built on the fixture's edits and timers, so
// they're gone before cleanup destroys it.
class LibraryDestinationTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CommandBarFixture> m_fx;

    // Returned by value, so editing the result changes nothing until it's passed to updateConfig.
    FormatPresetExtended current() const { return m_fx->presets()->state().currentConfig; }
    // Gives the configuration its own folder, or takes it away when the optional is empty, and
    // returns once the update is done.
    void setOwnFolder(std::optional<QString> folder)
    {
        FormatPresetExtended config = current();
        config.saveLocation = std::move(folder);
        // folder has been moved from by now, but moving out of a std::optional leaves it engaged,
        // so has_value still tells whether a folder was given.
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
        // One fake plays both ports, the destination and the dialogs.
        row.setLibraryDestination(library, library);
        QVERIFY(row.libraryDestination());
        QCOMPARE(row.locationLabel(), QStringLiteral("Music"));
        QSignalSpy changed(&row, &AutomationRowModel::changed);
        library->name = QStringLiteral("Films");
        // The fake sends no notice when its name changes, so the test tells the row, which has to
        // signal exactly once.
        row.libraryDestinationChanged();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(row.locationLabel(), QStringLiteral("Films"));
        // The own folder wins over the default collection, and its last part is what shows:
        // /media/elsewhere/Clips gives "Clips".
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
        // The fake throws before recording, so no commit is expected. The own folder must survive
        // too, which means it may be cleared only after a commit has succeeded.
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
        // Each row starts from a configuration with its own folder, so there is something to clear
        // or to keep.
        const QString own = m_fx->downloads.filePath(QStringLiteral("Own"));
        setOwnFolder(own);
        const auto library = std::make_shared<FakeLibraryDestination>();
        // This collection must not reach the dialog, because the own folder is the destination in
        // force.
        library->collection = QStringLiteral("col_music");
        library->answer = choice;
        library->failCommit = failCommit;
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        row.setLibraryDestination(library, library);
        // The press isn't awaited here, so its effects are polled with QTRY checks.
        row.pressLocation(nullptr, QRectF(10, 20, 176, 40));
        QTRY_COMPARE(library->asked.size(), 1);
        // With its own folder the dialog is told so and gets no collection.
        QCOMPARE(library->asked.first(), std::pair(true, std::optional<QString>()));
        QTRY_COMPARE(library->commits, commits);
        QTRY_COMPARE(!current().saveLocation, folderCleared);
        // saveToVault goes with the own folder: setOwnFolder turned it on, and it has to be off
        // again once the folder is cleared.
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
        // Left unset, nextFolder makes the fixture's folder picker end without a folder, which is
        // the cancelled case.
        if (picked)
            m_fx->nextFolder = folder;
        const auto library = std::make_shared<FakeLibraryDestination>();
        library->collection = QStringLiteral("col_music");
        // The choice carries no path, as the folder itself comes from the picker that opens after
        // it.
        library->answer = LibraryDestinationChoice{LibraryDestinationChoiceType::computerFolder, std::nullopt};
        AutomationRowModel row(m_fx->edits, m_fx->timers, folderExistsOnWorker, Brand::dunvale);
        row.setLibraryDestination(library, library);
        QObject view;
        row.pressLocation(&view);
        QTRY_COMPARE(m_fx->wantedFolders.size(), 1);
        // There is no own folder this time, so the dialog is given the current collection.
        QCOMPARE(library->asked.first(), std::pair(false, std::optional(QStringLiteral("col_music"))));
        if (picked) {
            QTRY_COMPARE(current().saveLocation, std::optional(folder));
            // Dropping the default collection is a commit of nullopt, which makes the root the
            // default again.
            QTRY_COMPARE(library->commits, QList<std::optional<QString>>{std::nullopt});
        } else {
            // Waiting for the edit to end gives an unwanted commit or location the time to appear,
            // so that the checks for their absence mean something.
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
            // Cases 0 and 1 hand the null pointer to the row. Case 2 opens the popover without a
            // listing, and waitTask brings an exception kept in the task to the catch below.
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
        // A refused hand-over leaves the row without a destination even though the other port was
        // valid. In the listing case the row was never given one.
        QVERIFY(!row.libraryDestination());
    }

    // Where the popover sits: centred alone, under its anchor with right
    // edges aligned, above it without room below, 12 from the window's
    // edges however narrow, its height following the tree.
    void thePopoverIsPlacedByItsWindowAndAnchor_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<std::optional<QRectF>>("anchor");
        QTest::addColumn<qreal>("treeArea");
        QTest::addColumn<bool>("computerFolder");
        QTest::addColumn<QRectF>("expected");
        const std::optional<QRectF> none;
        // Alone, the popover is 440 wide and centred: x = (1000 - 440) / 2 = 280. A tree area of
        // 112 and the computer folder entry make it 319 high, so y = (800 - 319) / 2 = 240.5.
        QTest::newRow("centred") << QSizeF(1000, 800) << none << 112.0 << true << QRectF(280, 240.5, 440, 319);
        QTest::newRow("no computer folder, smallest") << QSizeF(1000, 800) << none << 40.0 << false
                                                      << QRectF(280, 280.5, 440, 239);
        // 463 - 2 * 12 = 439 is less than the usual 440, so the width gives way. At 464 the full
        // 440 just fits, still at x = 12.
        QTest::newRow("463 wide") << QSizeF(463, 800) << none << 112.0 << true << QRectF(12, 240.5, 439, 319);
        QTest::newRow("464 wide") << QSizeF(464, 800) << none << 112.0 << true << QRectF(12, 240.5, 440, 319);
        // Whatever surrounds the tree takes 319 - 112 = 207, so a tree area of 344 would need 551.
        // The window leaves 500 - 2 * 12 = 476, and that becomes the height.
        QTest::newRow("tall tree clamped to the window") << QSizeF(1000, 500) << none << 344.0 << true
                                                         << QRectF(280, 12, 440, 476);
        // The anchor's right edge is at 500 + 176 = 676, so x = 676 - 440 = 236. Its bottom is at
        // 100 and the gap is 8, so y = 108.
        QTest::newRow("below the anchor") << QSizeF(1000, 800) << std::optional(QRectF(500, 60, 176, 40)) << 112.0
                                          << true << QRectF(236, 108, 440, 319);
        // Below the anchor the popover would run from 648 to 967, past the limit of 800 - 12 =
        // 788. Above it, y = 600 - 8 - 319 = 273.
        QTest::newRow("above the anchor") << QSizeF(1000, 800) << std::optional(QRectF(500, 600, 176, 40))
                                          << 112.0 << true << QRectF(236, 273, 440, 319);
        // Neither side has room: below it would end at 248 + 319 = 567 with the limit at 488, and
        // above it would start at 200 - 8 - 319 = -127. The top is held at 12, so the popover
        // overlaps its anchor here.
        QTest::newRow("above, kept inside") << QSizeF(1000, 500) << std::optional(QRectF(500, 200, 176, 40))
                                            << 112.0 << true << QRectF(236, 12, 440, 319);
        // Aligned to the anchor's right edge, x would be 100 - 440 = -340, so it's held at 12.
        QTest::newRow("anchor at the left edge") << QSizeF(1000, 800) << std::optional(QRectF(0, 60, 100, 40))
                                                 << 112.0 << true << QRectF(12, 108, 440, 319);
    }
    void thePopoverIsPlacedByItsWindowAndAnchor()
    {
        QFETCH(QSizeF, window);
        QFETCH(std::optional<QRectF>, anchor);
        QFETCH(qreal, treeArea);
        QFETCH(bool, computerFolder);
        QFETCH(QRectF, expected);
        QCOMPARE(libraryDestinationPopoverRect(window, 0, 0, anchor, treeArea, computerFolder), expected);
    }

    // Once loaded, the area is 36 per row plus 4, up to 344: one row gives 40, three give 112, and
    // forty would give 1444 and are capped. Loading and failed get heights of their own, 104 and
    // 168, with the same single row that gives 40 once loaded.
    void theTreeAreaFollowsTheLoad_data()
    {
        QTest::addColumn<int>("load");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qreal>("area");
        QTest::newRow("loading") << int(LibraryDestinationLoad::loading) << 1 << 104.0;
        QTest::newRow("failed") << int(LibraryDestinationLoad::failed) << 1 << 168.0;
        QTest::newRow("root only") << int(LibraryDestinationLoad::loaded) << 1 << 40.0;
        QTest::newRow("three rows") << int(LibraryDestinationLoad::loaded) << 3 << 112.0;
        QTest::newRow("many rows") << int(LibraryDestinationLoad::loaded) << 40 << 344.0;
    }
    void theTreeAreaFollowsTheLoad()
    {
        QFETCH(int, load);
        QFETCH(int, rows);
        QFETCH(qreal, area);
        // The load state travels through the table as an int and is turned back into the enum
        // here.
        QCOMPARE(libraryDestinationTreeArea(LibraryDestinationLoad(load), rows), area);
    }

    // The tree opens at the current destination (its ancestors expanded,
    // it alone checked), the breadcrumb names its path, toggles fold and
    // unfold; a computer folder or a vanished collection checks nothing.
    void theTreeOpensAtTheCurrentDestination_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<std::optional<QString>>("selected");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("breadcrumb");
        // Music is expanded as an ancestor, and Live sets, the destination itself, is expanded
        // too, which is why 1999 shows.
        QTest::newRow("nested collection")
            << false << std::optional(QStringLiteral("col_c"))
            << QStringList{QStringLiteral("Library"), QStringLiteral("Films"), QStringLiteral("Music"),
                           QStringLiteral(" Live sets *"), QStringLiteral("  1999")}
            << QStringLiteral("Library  /  Music  /  Live sets");
        // With the root as destination nothing below it has to be opened, so Music stays folded
        // and Live sets is hidden.
        QTest::newRow("root") << false << std::optional<QString>()
                              << QStringList{QStringLiteral("Library *"), QStringLiteral("Films"),
                                             QStringLiteral("Music")}
                              << QStringLiteral("Library");
        // The collection still decides what is expanded and what the breadcrumb says, but no row
        // is marked, since the computer folder is the destination.
        QTest::newRow("computer folder") << true << std::optional(QStringLiteral("col_c"))
                                         << QStringList{QStringLiteral("Library"), QStringLiteral("Films"),
                                                        QStringLiteral("Music"), QStringLiteral(" Live sets"),
                                                        QStringLiteral("  1999")}
                                         << QStringLiteral("Library  /  Music  /  Live sets");
        // An id that isn't in the listing gives the same rows and breadcrumb as the root does,
        // only without the mark on the root.
        QTest::newRow("vanished collection") << false << std::optional(QStringLiteral("col_gone"))
                                             << QStringList{QStringLiteral("Library"), QStringLiteral("Films"),
                                                            QStringLiteral("Music")}
                                             << QStringLiteral("Library");
    }
    void theTreeOpensAtTheCurrentDestination()
    {
        QFETCH(bool, ownFolder);
        QFETCH(std::optional<QString>, selected);
        QFETCH(QStringList, rows);
        QFETCH(QString, breadcrumb);
        const auto listing = std::make_shared<FakeLibraryListing>(libraryDestinationTree());
        LibraryDestinationDialogModel model(nullptr, listing, ownFolder, selected, true, std::nullopt);
        // There's no waiting here: the fake's tasks finish without suspending, so the tree is
        // loaded by the time the constructor returns.
        QCOMPARE(model.loadState(), LibraryDestinationLoad::loaded);
        QCOMPARE(libraryDestinationLabels(model), rows);
        QCOMPARE(model.breadcrumb(), breadcrumb);
        // Five rows give 5 * 36 + 4 = 184 and three give 112; these lists stay below the limit of
        // 344.
        QCOMPARE(model.treeArea(), rows.size() * 36.0 + 4);

        // "Music" folds or unfolds and back; the root folds everything away.
        model.toggle(2);
        QVERIFY(libraryDestinationLabels(model) != rows);
        model.toggle(2);
        // Folding doesn't forget what was open further down: when Music is folded and unfolded
        // again, Live sets comes back with 1999 under it.
        QCOMPARE(libraryDestinationLabels(model), rows);
        model.toggle(0);
        // Only the root row is left, with its mark if it had one.
        QCOMPARE(libraryDestinationLabels(model), QStringList{rows.first()});
        // A folded root still reports children, so it can be told from the root of an empty
        // library.
        QVERIFY(model.entries().first().hasChildren);
        model.toggle(0);
        QCOMPARE(libraryDestinationLabels(model), rows);
    }

    // A refused read shows the failure and offers Retry; the next read
    // fills the tree. Choosing a row, or the computer folder, answers it.
    void aFailedLoadIsRetried()
    {
        const auto listing = std::make_shared<FakeLibraryListing>(libraryDestinationTree());
        listing->refuse = true;
        LibraryDestinationDialogModel model(nullptr, listing, false, std::nullopt, true, std::nullopt);
        // The constructor has already tried to read once, and that is the first of the two reads
        // counted below.
        QCOMPARE(model.loadState(), LibraryDestinationLoad::failed);
        QCOMPARE(model.treeArea(), 168.0);
        listing->refuse = false;
        model.retry();
        QCOMPARE(listing->reads, 2);
        QCOMPARE(model.loadState(), LibraryDestinationLoad::loaded);
        // With the tree loaded, another retry reads nothing, so the count stays at 2.
        model.retry();
        QCOMPARE(listing->reads, 2);
        // The visible rows are Library, Films and Music, so row 2 is col_b.
        model.choose(2);
        QCOMPARE(model.result(),
                 (LibraryDestinationChoice{LibraryDestinationChoiceType::collection, QStringLiteral("col_b")}));
    }

    // A folder under a parent eight levels deep, or under one whose
    // ancestry cannot be walked, is refused before any name is asked.
    void aNewFolderTooDeepIsRefused_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<QString>("message");
        QTest::newRow("eight levels") << 8 << QStringLiteral("libraryExplorer.folderTooDeep");
        QTest::newRow("vanished parent") << 0 << QStringLiteral("libraryExplorer.folderOperationFailed");
    }
    void aNewFolderTooDeepIsRefused()
    {
        QFETCH(int, levels);
        QFETCH(QString, message);
        // Each level's parent is the level before it. With 8 levels the chain runs from col_0
        // under the root to col_7, and a folder made in col_7 would be on the ninth level. With 0
        // levels the loop adds nothing.
        QList<LibraryCollection> chain;
        for (int i = 0; i < levels; ++i)
            chain << libraryDestinationCollection(QStringLiteral("col_%1").arg(i), QStringLiteral("Level %1").arg(i),
                                                  i ? std::optional(QStringLiteral("col_%1").arg(i - 1)) : std::nullopt);
        const auto listing = std::make_shared<FakeLibraryListing>(chain);
        // With an empty chain the destination is an id the listing doesn't hold, so there is no
        // ancestry to count.
        const QString deepest = levels ? QStringLiteral("col_%1").arg(levels - 1) : QStringLiteral("col_gone");
        LibraryDestinationDialogModel model(nullptr, listing, false, deepest, true, std::nullopt);
        // Loading succeeds in both cases; what gets refused is making the folder.
        QCOMPARE(model.loadState(), LibraryDestinationLoad::loaded);
        QSignalSpy failed(&model, &LibraryDestinationDialogModel::failed);
        model.createFolder();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), appText(message));
        // Nothing reached the library, and the model stays unfinished, so another destination can
        // still be chosen.
        QVERIFY(listing->created.isEmpty());
        QVERIFY(!model.isFinished());
    }

    // "New folder" asks a name and makes the folder under the current
    // destination (at the root with a computer folder chosen), answering
    // it; a refused creation says why and leaves the popover open.
    void aNewFolderIsTheAnswer_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<std::optional<QString>>("parent");
        QTest::newRow("under the destination") << false << false << std::optional(QStringLiteral("col_c"));
        // col_c is passed here too, but the own folder overrules it, and the parent is the root.
        QTest::newRow("computer folder: at the root") << true << false << std::optional<QString>();
        QTest::newRow("refused") << false << true << std::optional(QStringLiteral("col_c"));
    }
    void aNewFolderIsTheAnswer()
    {
        QFETCH(bool, ownFolder);
        QFETCH(bool, refuse);
        QFETCH(std::optional<QString>, parent);
        auto view = makeView(kLibraryDestinationHost, {{QStringLiteral("dark"), false}}, QSize(900, 600));
        QVERIFY(view);
        const auto listing = std::make_shared<FakeLibraryListing>(libraryDestinationTree());
        listing->confirmed = true;
        listing->refuseCreate = refuse;
        // The task is kept and not awaited yet, because it ends when the popover is answered,
        // which the test still has to do.
        auto showing = showLibraryDestinationDialog(view->rootObject(), listing, ownFolder, QStringLiteral("col_c"));
        QObject* action = nullptr;
        QTRY_VERIFY((action = findAnywhere(*view, QStringLiteral("library-destination-new-folder"))));
        auto* popover = findAnywhere(*view, QStringLiteral("library-destination-popover"));
        // showLibraryDestinationDialog hands out just the task, so the model is fetched from the
        // popover's property.
        auto* model = popover->property("model").value<LibraryDestinationDialogModel*>();
        QSignalSpy failed(model, &LibraryDestinationDialogModel::failed);
        QVERIFY(QMetaObject::invokeMethod(action, "activated"));
        QObject* nameDialog = nullptr;
        // The name dialog opens while the popover is still there, so two models are live at once:
        // this one takes the name, the other the final answer.
        QTRY_VERIFY((nameDialog = findAnywhere(*view, QStringLiteral("mixed-batch-name-dialog"))) &&
                    nameDialog->property("opened").toBool());
        auto* naming = nameDialog->property("model").value<RenamePatternDialogModel*>();
        QVERIFY(naming);
        // Blanks name nothing: the dialog waits for a name.
        naming->accept(QStringLiteral("   "));
        QVERIFY(!naming->isFinished());
        // The blanks around the name are trimmed, so "Encores" is what reaches createCollection.
        naming->accept(QStringLiteral("  Encores "));
        if (refuse) {
            QTRY_COMPARE(failed.size(), 1);
            QCOMPARE(failed.first().first().toString(),
                     appText(QStringLiteral("libraryExplorer.folderOperationFailed")));
            QVERIFY(!model->isFinished());
            // After the refusal the popover is still waiting, so it has to be dismissed to end the
            // task, which then gives no choice.
            model->dismiss();
            QCOMPARE(waitTask(std::move(showing)), std::nullopt);
            return;
        }
        const std::optional<LibraryDestinationChoice> choice = waitTask(std::move(showing));
        // col_new is the id the fake gives whatever it creates, so the answer is the new folder
        // and not the parent it was made in.
        QCOMPARE(choice, (LibraryDestinationChoice{LibraryDestinationChoiceType::collection, QStringLiteral("col_new")}));
        QCOMPARE(listing->created, (QList<std::pair<QString, std::optional<QString>>>{{QStringLiteral("Encores"), parent}}));
    }

    // The popover shows over the window under its anchor and answers the
    // tapped row; an unconfirmed root shows nothing.
    void thePopoverAnswersTheTappedEntry_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::newRow("light") << false << QStringLiteral("en");
        QTest::newRow("dark") << true << QStringLiteral("en");
        QTest::newRow("arabic") << false << QStringLiteral("ar");
    }
    void thePopoverAnswersTheTappedEntry()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        const std::shared_ptr<l10n::TranslationService> texts = AppLocalizations::service();
        waitTask(texts->setLanguage(language));
        // The language would otherwise carry over to later tests. The guard runs on every way out
        // of the function, including the return inside a failed check.
        const auto english = qScopeGuard([texts] { waitTask(texts->setLanguage(QStringLiteral("en"))); });
        auto view = makeView(kLibraryDestinationHost, {{QStringLiteral("dark"), dark}}, QSize(900, 600));
        QVERIFY(view);
        const auto listing = std::make_shared<FakeLibraryListing>(libraryDestinationTree());
        // confirmed is still false, so the call has to end without a choice and without making a
        // popover.
        QCOMPARE(waitTask(showLibraryDestinationDialog(view->rootObject(), listing, false, QStringLiteral("col_c"))),
                 std::nullopt);
        QVERIFY(!findAnywhere(*view, QStringLiteral("library-destination-popover")));

        listing->confirmed = true;
        auto showing = showLibraryDestinationDialog(view->rootObject(), listing, false, QStringLiteral("col_c"), true,
                                                    QRectF(520, 80, 176, 40));
        QObject* popover = nullptr;
        QTRY_VERIFY((popover = findAnywhere(*view, QStringLiteral("library-destination-popover"))) &&
                    popover->property("opened").toBool());
        // The anchor's right edge is at 520 + 176 = 696, so x = 696 - 440 = 256. Its bottom is at
        // 120, and the gap of 8 gives y = 128. The Arabic row expects the same place.
        QCOMPARE(popover->property("x").toDouble(), 256.0);
        QCOMPARE(popover->property("y").toDouble(), 128.0);
        QCOMPARE(popover->property("width").toDouble(), 440.0);
        // col_c lies under Music, so its row exists only because the tree opened at it.
        QVERIFY(findAnywhere(*view, QStringLiteral("library-destination-folder-col_c")));
        QVERIFY(findAnywhere(*view, QStringLiteral("library-destination-computer-folder")));
        QVERIFY(saveShot(*view, QStringLiteral("library-destination-") + QString::fromLatin1(QTest::currentDataTag())));
        QObject* films = findAnywhere(*view, QStringLiteral("library-destination-folder-col_a"));
        QVERIFY(films);
        // Invokes the row's own chosen instead of pressing the mouse, so the test doesn't depend
        // on where the row was drawn.
        QVERIFY(QMetaObject::invokeMethod(films, "chosen"));
        const std::optional<LibraryDestinationChoice> choice = waitTask(std::move(showing));
        QCOMPARE(choice, (LibraryDestinationChoice{LibraryDestinationChoiceType::collection, QStringLiteral("col_a")}));
    }

    // However narrow the window, the popover keeps 12 pixels from its
    // edges, mirrored in Arabic; without room under its anchor it opens
    // above it. Run at a scale of 1.5 too.
    void thePopoverFitsItsWindow_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<std::optional<QRectF>>("anchor");
        QTest::addColumn<QString>("language");
        const std::optional<QRectF> none;
        // The widths lie on both sides of the point where the popover starts to shrink: 463 leaves
        // it 439, while 464 leaves the full 440.
        QTest::newRow("463") << QSize(463, 600) << none << QStringLiteral("en");
        QTest::newRow("464") << QSize(464, 600) << none << QStringLiteral("en");
        QTest::newRow("463_ar") << QSize(463, 600) << none << QStringLiteral("ar");
        // The anchor ends at 520 + 40 = 560. After the gap of 8 there are 20 pixels left before
        // the margin at 588, so the popover has to go above.
        QTest::newRow("above_anchor") << QSize(900, 600) << std::optional(QRectF(520, 520, 176, 40))
                                      << QStringLiteral("en");
    }
    void thePopoverFitsItsWindow()
    {
        QFETCH(QSize, window);
        QFETCH(std::optional<QRectF>, anchor);
        QFETCH(QString, language);
        const std::shared_ptr<l10n::TranslationService> texts = AppLocalizations::service();
        waitTask(texts->setLanguage(language));
        const auto english = qScopeGuard([texts] { waitTask(texts->setLanguage(QStringLiteral("en"))); });
        auto view = makeView(kLibraryDestinationHost, {{QStringLiteral("dark"), false}}, window);
        QVERIFY(view);
        const auto listing = std::make_shared<FakeLibraryListing>(libraryDestinationTree());
        listing->confirmed = true;
        auto showing = anchor ? showLibraryDestinationDialog(view->rootObject(), listing, false, QStringLiteral("col_c"),
                                                             true, *anchor)
                              : showLibraryDestinationDialog(view->rootObject(), listing, false, QStringLiteral("col_c"));
        QObject* popover = nullptr;
        QTRY_VERIFY((popover = findAnywhere(*view, QStringLiteral("library-destination-popover"))) &&
                    popover->property("opened").toBool());
        const QRectF placed(popover->property("x").toDouble(), popover->property("y").toDouble(),
                            popover->property("width").toDouble(), popover->property("height").toDouble());
        // contains accepts edges that touch, so a popover exactly 12 pixels from a side passes.
        QVERIFY2(QRectF(QPointF(0, 0), QSizeF(window)).marginsRemoved(QMarginsF(12, 12, 12, 12)).contains(placed),
                 qPrintable(QStringLiteral("placed at %1,%2 %3x%4").arg(placed.x()).arg(placed.y()).arg(placed.width())
                                .arg(placed.height())));
        // Not overlapping the anchor is enough here; the placement table above checks the exact
        // gap.
        if (anchor)
            QVERIFY(placed.bottom() <= anchor->top());
        QObject* films = nullptr;
        QTRY_VERIFY((films = findAnywhere(*view, QStringLiteral("library-destination-folder-col_a"))));
        // Mirrored, the path reads from the right even with Latin names.
        QObject* crumb = findAnywhere(*view, QStringLiteral("library-destination-breadcrumb"));
        QVERIFY(crumb);
        // U+200F is the right-to-left mark. It has to lead the breadcrumb in Arabic and be absent
        // in English.
        QCOMPARE(crumb->property("text").toString().startsWith(QChar(0x200F)), language == QStringLiteral("ar"));
        QVERIFY(saveShot(*view, QStringLiteral("library-destination-fit-") + shotSuffix(*view)));
        // Answering lets the waiting task end before the view is destroyed.
        QVERIFY(QMetaObject::invokeMethod(films, "chosen"));
        QCOMPARE(waitTask(std::move(showing)),
                 (LibraryDestinationChoice{LibraryDestinationChoiceType::collection, QStringLiteral("col_a")}));
    }
};

// The class carries Q_OBJECT in a source file, so its generated meta-object code has to come in
// through the .moc include that follows the class.
KORVEL_TEST_CLASS(LibraryDestinationTest);
#include "tst_library_destination.moc"
