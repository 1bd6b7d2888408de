/*
 * Runs the compare-and-set statements that tie a download to an engine job, all in one database
 * job on a fresh temporary database. Each call's result goes into a list, so a single comparison
 * shows which steps took effect and which were refused.
 */
#include "database_test_support.h"

#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/engine_link_queries.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

class EngineLinkQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_temp = std::make_unique<TempDatabase>(); }
    void cleanup() { m_temp.reset(); }

    void engineLinkCompareAndSet()
    {
        const auto results = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = DownloadSql::insertDownload(s, downloadInsert(QStringLiteral("https://x")));
            EngineLinkSql::prepareDownloadDaemonOwnership(s, QStringLiteral("cmd"), id);
            // A braced list is evaluated from left to right, so each call sees the state left by
            // those before it. Confirming `job` with 2 succeeds, with 1 is refused, `other` is
            // refused even with 3, and repeating 2 succeeds again. Reconciling with 3, 5 passes,
            // but 4, 4 does not, as its last number falls from 5.
            QList<int> out{EngineLinkSql::reconcileDownloadEngineLink(s, QStringLiteral("job"), 0, 0), EngineLinkSql::confirmDownloadDaemonOwnership(s, QStringLiteral("cmd"), QStringLiteral("job"), 2),
                           EngineLinkSql::confirmDownloadDaemonOwnership(s, QStringLiteral("cmd"), QStringLiteral("job"), 1), EngineLinkSql::confirmDownloadDaemonOwnership(s, QStringLiteral("cmd"), QStringLiteral("other"), 3),
                           EngineLinkSql::confirmDownloadDaemonOwnership(s, QStringLiteral("cmd"), QStringLiteral("job"), 2), EngineLinkSql::reconcileDownloadEngineLink(s, QStringLiteral("job"), 2, 0),
                           EngineLinkSql::reconcileDownloadEngineLink(s, QStringLiteral("job"), 3, 5), EngineLinkSql::reconcileDownloadEngineLink(s, QStringLiteral("job"), 4, 4)};
            // Only the download is deleted here; the final 0 shows that its link can no longer be
            // found either.
            s.remove(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {id});
            out << int(EngineLinkSql::getDownloadEngineLink(s, id).has_value());
            return out;
        });
        QCOMPARE(results, (QList<int>{0, 1, 0, 0, 1, 1, 1, 0, 0}));
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(EngineLinkQueryTest);
#include "tst_engine_link_queries.moc"
