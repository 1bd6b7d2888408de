/*
 * Tests how the studio library groups, counts, filters and selects jobs. The grouping rules are
 * called directly; the rest goes through a StudioLibraryModel built by makeLibrary over a queue in
 * memory and a clock that stands still. Tests alter the queue, whose changed signal tells the
 * model, and then read tabs, headers, selection and toasts back as plain text. Those texts are
 * translated, so English is installed for the whole class. The last test swaps the language per
 * row, draws the library in a window, clicks in it and saves pictures, then puts English back.
 */
#include "features/studio/domain/studio_library.h"
#include "features/studio/domain/studio_ports.h"
#include "features/studio/presentation/studio_library_model.h"
#include "core/theme/theme.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>
#include <optional>

using namespace korvel;

namespace {
// The input name comes from the id and the tool name goes into presetName; a job without a tool is
// the one shown under "Other". The creation time decides the day group.
ConversionJob job(const QString& id, ConversionStatus status, const QString& output, const QDateTime& created,
                  std::optional<QString> tool = std::nullopt) {
    ConversionJob j;
    j.id = id;
    j.status = status;
    j.inputFilename = QStringLiteral("input_") + id + QStringLiteral(".mp4");
    j.outputFilename = output;
    j.createdAt = created;
    j.presetName = std::move(tool);
    return j;
}

// A queue in memory: it removes only finished jobs, as the real one does.
struct MemoryJobs final : StudioJobs {
    // Open to the tests, which fill it and read its size. Assigning to it emits nothing, so a
    // model that already exists hears of changes through update, retry or remove.
    QList<ConversionJob> list;
    QList<ConversionJob> jobs() const override { return list; }
    std::optional<ConversionJob> find(const QString& id) const override {
        for (const ConversionJob& j : list)
            if (j.id == id)
                return j;
        return std::nullopt;
    }
    // No test here queues through the model, so this leaves the list alone and returns a default
    // job.
    QCoro::Task<ConversionJob> add(ConversionConfig, QString, QString, StudioJobRequest) override { co_return {}; }
    void cancel(const QString&) override {}
    // Puts the job back to queued whatever it was, with progress 0 from update's default. A queued
    // job is not finished, which is how a test gets remove to refuse one that is already selected.
    void retry(const QString& id) override { update(id, ConversionStatus::queued); }
    void reveal(const QString&) override {}
    // Returns the ids that really left, so a caller can work out the refusals: five asked and
    // three returned means two failed. Nothing is awaited, so the body runs through in one go.
    QCoro::Task<QSet<QString>> remove(QSet<QString> ids) override {
        QSet<QString> gone;
        list.removeIf([&](const ConversionJob& j) {
            const bool leaves = ids.contains(j.id) && isFinishedConversion(j.status);
            // The id is noted inside the predicate because the job is gone from the list once
            // removeIf is done.
            if (leaves)
                gone.insert(j.id);
            return leaves;
        });
        // Sent once, after the list has its final content, and also when nothing was removed.
        Q_EMIT changed();
        co_return gone;
    }
    // No file is touched: deleting files follows the same rule as remove and returns the same ids.
    QCoro::Task<QSet<QString>> deleteFiles(QSet<QString> ids) override { return remove(std::move(ids)); }
    std::optional<QString> log(const QString&) const override { return std::nullopt; }
    // Leaving out progress sets it back to 0. An unknown id changes no job but still emits
    // changed.
    void update(const QString& id, ConversionStatus status, double progress = 0) {
        for (ConversionJob& j : list)
            if (j.id == id) {
                j.status = status;
                j.progress = progress;
            }
        Q_EMIT changed();
    }
};

// Returns the same instant until a test sets another, so "Today" does not depend on the day the
// tests run.
struct FixedClock final : Clock {
    Instant at;
    Instant now() const override { return at; }
};

// Local time, and far from midnight, so jobs created seconds or a minute earlier still fall on the
// same day.
const QDateTime kNoon(QDate(2026, 5, 14), QTime(12, 0));
} // namespace

// The library's filters, groups and selection over a queue in memory.
class StudioLibraryTest : public QObject {
    Q_OBJECT

    std::optional<test::EnglishTranslations> m_english;
    // Kept here as well as handed to the model, so a test can change the queue behind the model's
    // back.
    std::shared_ptr<MemoryJobs> m_jobs;
    std::shared_ptr<FixedClock> m_clock;
    // Declared after the queue and the clock, so it is destroyed before them.
    std::unique_ptr<StudioLibraryModel> m_library;

    // Replaces queue, clock and model together. A signal spy must be made after this call, since
    // it watches the model that exists at that moment.
    void makeLibrary(QList<ConversionJob> jobs) {
        m_jobs = std::make_shared<MemoryJobs>();
        // The list is filled before the model exists because this assignment sends no signal.
        m_jobs->list = std::move(jobs);
        m_clock = std::make_shared<FixedClock>();
        m_clock->at = fromDateTime(kNoon);
        m_library = std::make_unique<StudioLibraryModel>(StudioLibraryModel::Services{m_jobs, m_clock}, nullptr);
    }
    // Writes a tab as filter=count, with a star on the selected one: "all=4*" is the chosen tab
    // with four jobs.
    QStringList tabsShown() const {
        QStringList shown;
        for (const QVariant& tab : m_library->tabs()) {
            const QVariantMap t = tab.toMap();
            shown << t[u"filter"_qs].toString() + u'=' + t[u"count"_qs].toString() +
                         (t[u"selected"_qs].toBool() ? u"*"_qs : QString());
        }
        return shown;
    }
    // Headers and jobs are rows of one flat list, so job rows are skipped here. A header reads as
    // label and count, such as "Today 2".
    QStringList headers() const {
        QStringList shown;
        for (int row = 0; row < m_library->rowCount(); ++row)
            if (m_library->index(row).data(StudioLibraryModel::HeaderRole).toBool())
                shown << m_library->index(row).data(StudioLibraryModel::LabelRole).toString() + u' ' +
                             m_library->index(row).data(StudioLibraryModel::CountRole).toString();
        return shown;
    }

private Q_SLOTS:
    // Headers and toasts are compared as English text, so the translations must be in place before
    // the first test.
    void initTestCase() { m_english.emplace(); }
    void cleanupTestCase() { m_english.reset(); }

    // The expected groups are translation keys, not shown text. Capitals in the extension make no
    // difference, and a name without one counts as video.
    void aFileGroupsByItsExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("aiff in capitals") << "song.AIFF" << "studioLibrarySurface.audio";
        QTest::newRow("webp") << "loop.webp" << "studioLibrarySurface.image";
        QTest::newRow("no extension") << "clip" << "studioLibrarySurface.video";
        QTest::newRow("opus") << "voice.opus" << "studioLibrarySurface.audio";
        QTest::newRow("mkv") << "film.mkv" << "studioLibrarySurface.video";
    }
    void aFileGroupsByItsExtension() {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QCOMPARE(StudioLibrary::typeOf(name), group);
    }

    // The rows sit on the edges of the groups, with 14 May 2026 as today: 8 May, six days back, is
    // still this week and 7 May is earlier. A date ahead of today goes under today and gets no
    // group of its own.
    void aJobGroupsByItsCalendarDay_data() {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QString>("bucket");
        const QDate today(2026, 5, 14);
        QTest::newRow("yesterday at 23:59") << QDateTime(today.addDays(-1), QTime(23, 59)) << "studioLibrarySurface.yesterday";
        QTest::newRow("today at 00:01") << QDateTime(today, QTime(0, 1)) << "studioLibrarySurface.today";
        QTest::newRow("in the future") << QDateTime(today.addDays(3), QTime(9, 0)) << "studioLibrarySurface.today";
        QTest::newRow("six days ago") << QDateTime(today.addDays(-6), QTime(9, 0)) << "studioLibrarySurface.thisWeek";
        QTest::newRow("a week ago") << QDateTime(today.addDays(-7), QTime(9, 0)) << "studioLibrarySurface.earlier";
        // Instants given in another zone fall on the local day they are in.
        QTest::newRow("today at 00:01 in UTC") << QDateTime(today, QTime(0, 1)).toUTC() << "studioLibrarySurface.today";
        // toOffsetFromUtc keeps the instant and changes the date it is written with. On a machine
        // running in UTC, 13 May 23:59 becomes 14 May 04:59 at +5 hours, so reading the date
        // without converting to local time would say today.
        QTest::newRow("yesterday at 23:59 five hours east")
            << QDateTime(today.addDays(-1), QTime(23, 59)).toOffsetFromUtc(5 * 3600) << "studioLibrarySurface.yesterday";
    }
    void aJobGroupsByItsCalendarDay() {
        QFETCH(QDateTime, created);
        QFETCH(QString, bucket);
        QCOMPARE(StudioLibrary::dateBucket(created, QDate(2026, 5, 14)), bucket);
    }

    void theTabsCountEveryJobAndTheSearchNarrowsTheRows() {
        makeLibrary({job("1", ConversionStatus::completed, "beach.mp4", kNoon, "Compress"),
                     job("2", ConversionStatus::failed, "Beach Night.mp3", kNoon.addDays(-1), "convert"),
                     job("3", ConversionStatus::cancelled, "street.gif", kNoon.addDays(-9)),
                     job("4", ConversionStatus::converting, "walk.mp4", kNoon.addSecs(-60), "Compress")});
        // The failed tab counts the cancelled job along with the failed one, and a converting job
        // is active.
        QCOMPARE(tabsShown(), (QStringList{"all=4*", "active=1", "completed=1", "failed=2"}));
        // Job 4 is a minute before noon and so joins job 1 under today; job 3, nine days old, is
        // past the week.
        QCOMPARE(headers(), (QStringList{"Today 2", "Yesterday 1", "Earlier 1"}));
        m_library->setGroupBy(QStringLiteral("tool"));
        // Capitals sort first; a job no tool queued is "Other".
        QCOMPARE(headers(), (QStringList{"Compress 2", "Other 1", "convert 1"}));
        // The type is read from the output name: two mp4, one mp3 and one gif.
        m_library->setGroupBy(QStringLiteral("type"));
        QCOMPARE(headers(), (QStringList{"Video 2", "Audio 1", "Image 1"}));
        // The search ignores case and the spaces around it, so it finds both "beach.mp4" and
        // "Beach Night.mp3".
        m_library->setSearch(QStringLiteral("  BEACH "));
        QCOMPARE(headers(), (QStringList{"Video 1", "Audio 1"}));
        // Tab counts cover the whole queue, so the search leaves them as they were.
        QCOMPARE(tabsShown(), (QStringList{"all=4*", "active=1", "completed=1", "failed=2"}));
        m_library->setSearch(QStringLiteral("nothing like it"));
        QVERIFY(!m_library->hasVisible());
        // A search of spaces counts as no search. All four jobs return, and with the three type
        // headers that makes seven rows.
        m_library->setSearch(QStringLiteral("   "));
        QCOMPARE(m_library->rowCount(), 7);
        // The active tab goes with its last job; nothing shows under it.
        m_library->setFilter(QStringLiteral("active"));
        // Finishing job 4 takes the last active job away and raises completed from 1 to 2.
        m_jobs->update(QStringLiteral("4"), ConversionStatus::completed, 1);
        // No tab has the star: the filter stays on "active" although that tab is no longer listed.
        QCOMPARE(tabsShown(), (QStringList{"all=4", "completed=2", "failed=2"}));
        QVERIFY(!m_library->hasVisible());
    }

    void anEmptyQueueShowsTheThreeTabs() {
        makeLibrary({});
        // The active tab appears when there is an active job; the other three are there even at
        // zero.
        QCOMPARE(tabsShown(), (QStringList{"all=0*", "completed=0", "failed=0"}));
        QCOMPARE(m_library->totalJobs(), 0);
    }

    // Progress arrives often during a conversion, and a model reset would make a view rebuild all
    // its rows. The step must therefore come out as a single dataChanged.
    void aProgressStepChangesItsOneRow() {
        makeLibrary({job("1", ConversionStatus::converting, "a.mp4", kNoon), job("2", ConversionStatus::completed, "b.mp4", kNoon.addSecs(-5))});
        QSignalSpy resets(m_library.get(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(m_library.get(), &QAbstractItemModel::dataChanged);
        m_jobs->update(QStringLiteral("1"), ConversionStatus::converting, 0.5);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // Row 0 is the "Today" header. Job 1 is five seconds newer than job 2 and comes first, at
        // row 1.
        QCOMPARE(changes[0][0].toModelIndex().row(), 1);
        QCOMPARE(m_library->index(1).data(StudioLibraryModel::MetaRole).toString(), u"50.0%"_qs);
    }

    // Select all takes the finished jobs shown; removing jobs retried since
    // counts them as failed and keeps them selected.
    void theSelectionHoldsFinishedJobsAndOutlivesARefusedRemoval() {
        // Five of the six are finished, counting failed and cancelled ones; job 6 is still
        // converting and cannot be selected.
        makeLibrary({job("1", ConversionStatus::completed, "a.mp4", kNoon), job("2", ConversionStatus::completed, "b.mp4", kNoon),
                     job("3", ConversionStatus::failed, "c.mp4", kNoon), job("4", ConversionStatus::completed, "d.mp4", kNoon),
                     job("5", ConversionStatus::cancelled, "e.mp4", kNoon), job("6", ConversionStatus::converting, "f.mp4", kNoon)});
        m_library->toggleSelectAll();
        QCOMPARE(m_library->selectedCount(), 5);
        QVERIFY(m_library->allSelected());
        // Jobs 2 and 3 go back to the queue while still selected. The removal then asks for five
        // ids and the queue gives up 1, 4 and 5, hence three succeeded and two failed.
        m_jobs->retry(QStringLiteral("2"));
        m_jobs->retry(QStringLiteral("3"));
        QSignalSpy toasts(m_library.get(), &StudioLibraryModel::toast);
        m_library->removeSelected();
        // The removal is a coroutine, so the toast is waited for and not expected at once.
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), u"warning"_qs);
        QCOMPARE(toasts[0][1].toString(), u"3 succeeded, 2 failed"_qs);
        QCOMPARE(m_library->selection(), (QSet<QString>{"2", "3"}));
        // What remains is the two retried jobs and the converting one.
        QCOMPARE(m_jobs->list.size(), 3);
        // No finished job is shown now: the toggle selects nothing and clears nothing.
        QVERIFY(!m_library->allSelected());
        // No job is completed any more, and after the switch the two queued jobs no longer count
        // as selected.
        m_library->setFilter(QStringLiteral("completed"));
        QCOMPARE(m_library->selectedCount(), 0);
    }

    // The first toggle takes each finished job and leaves the converting one. The second finds
    // them all selected and clears them.
    void toggleSelectAllTwiceEmptiesTheSelection() {
        makeLibrary({job("1", ConversionStatus::completed, "a.mp4", kNoon), job("2", ConversionStatus::failed, "b.mp4", kNoon),
                     job("3", ConversionStatus::completed, "c.mp4", kNoon), job("4", ConversionStatus::converting, "d.mp4", kNoon)});
        m_library->toggleSelectAll();
        QCOMPARE(m_library->selection(), (QSet<QString>{"1", "2", "3"}));
        m_library->toggleSelectAll();
        QCOMPARE(m_library->selectedCount(), 0);
        m_library->toggle(QStringLiteral("2"));
        QSignalSpy toasts(m_library.get(), &StudioLibraryModel::toast);
        // Deleting reaches the queue through deleteFiles, which here removes the job and reports
        // its id back, so the toast counts one.
        m_library->deleteSelected();
        QTRY_COMPARE(toasts.size(), 1);
        // A toast carries its kind first and its text second.
        QCOMPARE(toasts[0][1].toString(), u"Deleted 1 downloads"_qs);
    }

    // The library drawn over a mixed queue with a selection, for a look by
    // eye: light, dark, and in Arabic from right to left.
    void libraryShots_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("dark");
        // The row's tag becomes part of the picture's file name, so tags have to stay distinct.
        QTest::newRow("light") << "en_US" << false;
        QTest::newRow("dark") << "en_US" << true;
        QTest::newRow("arabic") << "ar" << false;
    }
    // Saves one picture of the list and one with a row's menu open, and checks on the way that
    // clicks reach the model.
    void libraryShots() {
        QFETCH(QString, locale);
        QFETCH(bool, dark);
        m_english.reset();
        // The language is set before the model and the window are built, so their texts are made
        // in it from the start.
        m_english.emplace(locale);
        // The queue mixes five statuses, and three jobs carry the details that go with theirs:
        // sizes when completed, an error when failed, progress and speed while converting.
        ConversionJob done = job("1", ConversionStatus::completed, "holiday clip_compressed.mp4", kNoon, "Compress");
        done.inputSize = 48'000'000;
        done.outputSize = 12'500'000;
        ConversionJob failed = job("2", ConversionStatus::failed, "talk_denoised.m4a", kNoon.addDays(-1), "Denoise");
        failed.errorMessage = QStringLiteral("Conversion failed with exit code 1");
        ConversionJob running = job("3", ConversionStatus::converting, "walk clip_speed.mp4", kNoon, "Speed");
        running.progress = 0.42;
        running.speed = QStringLiteral("2.1x");
        makeLibrary({done, failed, running, job("4", ConversionStatus::queued, "party.gif", kNoon, "Convert"),
                     job("5", ConversionStatus::cancelled, "street_9x16.mp4", kNoon.addDays(-10), "Resize")});
        // Selected before the window is made, so the batch bar is already there in the first
        // picture.
        m_library->toggle(QStringLiteral("1"));
        // library is a required property, so it has to be passed when the root is created; setting
        // it later would be too late. Mirroring is set on the root and inherited, which turns the
        // whole layout around for Arabic.
        auto view = makeView("import QtQuick\nimport Korvel.L10n\nimport Korvel.Theme\nimport Korvel.Studio\n"
                        "Rectangle { id: root; required property StudioLibraryModel library; color: Theme.tone.surface1\n"
                        "  LayoutMirroring.enabled: L10n.rightToLeft; LayoutMirroring.childrenInherit: true\n"
                        "  StudioLibrary { x: 24; y: 16; width: root.width - 48; height: root.height - 16; model: root.library } }",
                        {{QStringLiteral("library"), QVariant::fromValue<QObject*>(m_library.get())}}, QSize(900, 640));
        QVERIFY(view);
        // The theme singleton belongs to this window's QML engine, so it can be reached once the
        // window exists. Animations are switched off so that a picture does not catch a colour
        // change halfway.
        auto* theme = view->engine()->singletonInstance<Theme*>(qmlTypeId("Korvel.Theme", 1, 0, "Theme"));
        theme->setDark(dark);
        theme->setAnimationsDisabled(true);
        QVERIFY(findItem(view->rootObject(), QStringLiteral("studio-library-batch-bar"))->isVisible());
        QCoreApplication::processEvents();
        // Pictures taken with a scale factor get their own names and do not replace the plain
        // ones.
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? u"-scaled"_qs : QString();
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/studio-library-"_qs + QString::fromLatin1(QTest::currentDataTag()) + scale + u".png"_qs));
        // A click on a finished row's box selects it.
        QQuickItem* box = findItem(view->rootObject(), QStringLiteral("studio_history_select_2"));
        QVERIFY(box);
        // The click needs window coordinates. They are worked out from the item because its place
        // changes when the layout is mirrored.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, box->mapToScene(QPointF(box->width() / 2, box->height() / 2)).toPoint());
        QTRY_COMPARE(m_library->selection(), (QSet<QString>{"1", "2"}));
        // A finished row's menu, its destructive item apart in the danger colour.
        QQuickItem* more = findItem(view->rootObject(), QStringLiteral("studio-library-more-1"));
        QVERIFY(more);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, more->mapToScene(QPointF(more->width() / 2, more->height() / 2)).toPoint());
        // The menu opens after the click, so its item is looked up again on each try until it
        // exists and is visible. The search covers the window and not just the root item.
        QQuickItem* deleteItem = nullptr;
        QTRY_VERIFY((deleteItem = qobject_cast<QQuickItem*>(findAnywhere(*view, QStringLiteral("delete")))) &&
                    deleteItem->isVisible());
        QCoreApplication::processEvents();
        QVERIFY(view->grabWindow().save(screenshotFolder() + u"/studio-library-menu-"_qs + QString::fromLatin1(QTest::currentDataTag()) + scale + u".png"_qs));
        // English is put back for whatever runs after this row.
        m_english.reset();
        m_english.emplace();
    }
};

KORVEL_TEST_CLASS(StudioLibraryTest);
#include "tst_studio_library.moc"
