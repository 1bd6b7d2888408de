#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/group_commands.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "snack_bar_feedback.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <map>
#include <stdexcept>

using namespace korvel;

namespace {

// Builds one of the list's collaborators with nothing bound.
const std::map<QString, std::function<void()>>& unboundBuilders()
{
    static const std::map<QString, std::function<void()>> builders{
        {QStringLiteral("DownloadCommands"), [] { DownloadCommands commands(DownloadCommands::Deps{.feedback = test::feedbackOn()}); }},
        {QStringLiteral("DownloadDeletionService"), [] { DownloadDeletionService deletion(DownloadDeletionService::Deps{.feedback = test::feedbackOn()}); }},
        {QStringLiteral("DownloadOpener"), [] { DownloadOpener opener(DownloadOpener::Deps{.feedback = test::feedbackOn()}); }},
        {QStringLiteral("GroupCommands"), [] { GroupCommands groups(GroupCommands::Deps{.feedback = test::feedbackOn()}); }},
        {QStringLiteral("TikTokPostDetailModel"), [] { TikTokPostDetailModel post(TikTokPostDetailModel::Deps{.feedback = test::feedbackOn()}); }},
    };
    return builders;
}

} // namespace

class DownloadListRequiredPortsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anUnboundPortFailsAtConstruction_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("port");
        QTest::newRow("commands") << QStringLiteral("DownloadCommands") << QStringLiteral("DownloadCommandTarget");
        QTest::newRow("deletion") << QStringLiteral("DownloadDeletionService")
                                  << QStringLiteral("DownloadCommandTarget");
        QTest::newRow("opener") << QStringLiteral("DownloadOpener") << QStringLiteral("DownloadCommandTarget");
        QTest::newRow("groups") << QStringLiteral("GroupCommands") << QStringLiteral("DownloadCommandTarget");
        QTest::newRow("post") << QStringLiteral("TikTokPostDetailModel") << QStringLiteral("DownloadCommandTarget");
    }
    void anUnboundPortFailsAtConstruction()
    {
        QFETCH(QString, owner);
        QFETCH(QString, port);
        QString message;
        try {
            unboundBuilders().at(owner)();
        } catch (const std::invalid_argument& error) {
            message = QString::fromUtf8(error.what());
        }
        QCOMPARE(message, owner + QStringLiteral(": the ") + port + QStringLiteral(" is required"));
    }
};

KORVEL_TEST_CLASS(DownloadListRequiredPortsTest);
#include "tst_required_ports.moc"
