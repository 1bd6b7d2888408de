#include "features/download_submission/data/store_download_rows.h"
#include "repository_test_support.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

// The rows a start writes itself, over a real database file.
class StoreDownloadRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCreatedRowIsStoredAndEnrichedLater() {
        RepositoryFixture f;
        // Cancelling and removing belong to the removals, which these writes never reach.
        StoreDownloadRows rows(nullptr, f.repository());

        const Result<DownloadEntity> created = waitTask(rows.create(newDownload(f.folder())));
        QVERIFY2(created.isSuccess(), qPrintable(outcome(created)));
        const qint64 id = created.dataOrNull()->id;
        QCOMPARE(f.row(id).optText(u"title"_s), std::optional(u"Clip"_s));

        // Only the fields given change; the others keep what the row holds.
        waitTask(rows.enrichMetadata(id, std::nullopt, u"https://127.0.0.1/thumb.jpg"_s, u"Uploader"_s));
        Download row = f.row(id);
        QCOMPARE(row.optText(u"title"_s), std::optional(u"Clip"_s));
        QCOMPARE(row.optText(u"thumbnail"_s), std::optional(u"https://127.0.0.1/thumb.jpg"_s));
        QCOMPARE(row.optText(u"uploader"_s), std::optional(u"Uploader"_s));

        waitTask(rows.enrichMetadata(id, u"Better title"_s, std::nullopt, std::nullopt));
        row = f.row(id);
        QCOMPARE(row.optText(u"title"_s), std::optional(u"Better title"_s));
        QCOMPARE(row.optText(u"uploader"_s), std::optional(u"Uploader"_s));
    }

    // A metadata write to a row that is gone is the repository's failure to
    // log; the start that asked goes on.
    void enrichingAGoneRowWritesNothing() {
        RepositoryFixture f;
        StoreDownloadRows rows(nullptr, f.repository());
        waitTask(rows.enrichMetadata(4711, u"Title"_s, std::nullopt, std::nullopt));
        QCOMPARE(f.integer(u"SELECT COUNT(*) FROM downloads"_s), 0);
    }
};

KORVEL_TEST_CLASS(StoreDownloadRowsTest);
#include "tst_store_download_rows.moc"
