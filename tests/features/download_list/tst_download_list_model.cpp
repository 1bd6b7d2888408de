#include "features/download_list/presentation/download_list_item_model.h"
#include "features/downloads/domain/runtime/download_progress_registry.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

DownloadListAssemblyInput inputOf(const QList<DownloadEntity>& downloads)
{
    DownloadListAssemblyInput input;
    input.downloads = downloads;
    input.groupSourcePlaylists = true;
    return input;
}

QStringList identities(const DownloadListItemModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.identityAt(i);
    return out;
}

} // namespace

class DownloadListModelTest : public QObject {
    Q_OBJECT

    std::shared_ptr<DownloadProgressRegistry> m_registry;
    std::unique_ptr<DownloadListItemModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

private Q_SLOTS:
    void init()
    {
        m_registry = std::make_shared<DownloadProgressRegistry>();
        m_model = std::make_unique<DownloadListItemModel>(m_registry);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup()
    {
        m_tester.reset();
        m_model.reset();
    }

    void structuralChangesNeverReset()
    {
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(m_model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(m_model.get(), &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);

        m_model->setInput(inputOf({download(1), download(2), download(3)}), {}, {});
        QCOMPARE(inserts.count(), 1);
        QCOMPARE(identities(*m_model), (QStringList{"download_1", "download_2", "download_3"}));

        // One row in the middle goes, one new row comes on top, one row changes.
        m_model->setInput(inputOf({download(4), download(1), download(3, DownloadStatus::failed)}), {}, {});
        QCOMPARE(identities(*m_model), (QStringList{"download_4", "download_1", "download_3"}));
        QCOMPARE(removes.count(), 1);
        QCOMPARE(inserts.count(), 2);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.last().at(0).toModelIndex().row(), 2);

        // Kept rows that swap places: one layout change.
        m_model->setInput(inputOf({download(3, DownloadStatus::failed), download(1), download(4)}), {}, {});
        QCOMPARE(identities(*m_model), (QStringList{"download_3", "download_1", "download_4"}));
        QCOMPARE(layouts.count(), 1);
        QCOMPARE(resets.count(), 0);

        // The same input again changes nothing.
        const int before = changes.count();
        m_model->setInput(inputOf({download(3, DownloadStatus::failed), download(1), download(4)}), {}, {});
        QCOMPARE(changes.count(), before);
    }

    void progressTickChangesOneRowsProgressRoles()
    {
        DownloadEntity running = download(2, DownloadStatus::downloading);
        running.totalBytes = 1000;
        m_model->setInput(inputOf({download(1), running, download(3, DownloadStatus::queued)}), {}, {});
        m_registry->syncPersisted({download(1), running, download(3, DownloadStatus::queued)});
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserts(m_model.get(), &QAbstractItemModel::rowsInserted);
        m_registry->reportLive(2, 420, 1000, 50);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changes.first().at(1).toModelIndex().row(), 1);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), DownloadListItemModel::progressRoles());
        QCOMPARE(m_model->data(m_model->index(1), DownloadListItemModel::ProgressRole).toDouble(), 0.42);
        QCOMPARE(m_model->data(m_model->index(1), DownloadListItemModel::StatusTextRole).toString(),
                 QStringLiteral("downloadStatus.active · 42%"));
        QCOMPARE(inserts.count(), 0);
    }

    void groupRowFollowsItsMembers()
    {
        DownloadEntity a = tiktokPart(download(1, DownloadStatus::downloading), QStringLiteral("tiktok_post_x"));
        DownloadEntity b = tiktokPart(download(2, DownloadStatus::downloading), QStringLiteral("tiktok_post_x"));
        a.totalBytes = 100;
        b.totalBytes = 100;
        m_model->setInput(inputOf({a, b}), {}, {});
        QCOMPARE(identities(*m_model), QStringList{"group_tiktokPost_tiktok_post_x"});
        QSignalSpy changes(m_model.get(), &QAbstractItemModel::dataChanged);
        m_registry->reportLive(2, 100, 100, 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(m_model->data(m_model->index(0), DownloadListItemModel::ProgressRole).toDouble(), 0.5);
    }

    void pendingDeletionsAreHidden()
    {
        DownloadListAssemblyInput input = inputOf({download(1), download(2)});
        input.pendingDeletionIds = {1};
        m_model->setInput(input, {}, {});
        QCOMPARE(identities(*m_model), QStringList{"download_2"});
    }
};

KORVEL_TEST_CLASS(DownloadListModelTest);
#include "tst_download_list_model.moc"
