/*
 * Checks that the download list's collaborators refuse construction when a required port is
 * missing, and that the exception text names both the class and the port. The data rows hold the
 * expected messages, while builders holds a construction under the same tag. The test looks the
 * construction up by the current tag, runs it and compares what was thrown. A new row therefore
 * needs an entry in both tables.
 */
#include "fake_command_target.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"
#include "features/download_list/presentation/download_file_check.h"
#include "features/download_list/presentation/download_opener.h"
#include "features/download_list/presentation/download_row_dialogs.h"
#include "features/download_list/presentation/group_commands.h"
#include "features/download_list/presentation/tiktok_post_detail_model.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"
#include "features/downloads/domain/state/schedule_choice.h"
#include "snack_bar_feedback.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <map>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// Row questions that are never asked here.
class DismissedQuestions final : public DownloadRowQuestions {
public:
    // The answers are empty because the object only has to exist: it gives DownloadRowDialogs a
    // non-null first argument, so that the missing commands are what fails.
    QCoro::Task<std::optional<QString>> askNote(View, QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<UserPlaylistAddition>> askPlaylist(View, QList<qint64>) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<ScheduleChoice>> askSchedule(View) override { co_return std::nullopt; }
};

// Binds the target and the feedback and leaves the other members at their defaults, so the next
// port checked is the missing one. Deps must declare target before feedback, as designated
// initializers follow declaration order.
template <typename Deps>
Deps withTarget()
{
    Deps deps{.target = std::make_shared<FakeCommandTarget>(), .feedback = feedbackOn()};
    return deps;
}

// Each row's collaborator, built with everything before its missing port bound.
const std::map<QByteArray, std::function<void()>>& builders()
{
    // Built once on the first call and kept for the whole run, so the returned reference stays
    // valid. The lambdas construct nothing until the test calls them.
    static const std::map<QByteArray, std::function<void()>> rows{
        {"commands target", [] { DownloadCommands commands(DownloadCommands::Deps{.feedback = feedbackOn()}); }},
        {"commands links", [] { DownloadCommands commands(withTarget<DownloadCommands::Deps>()); }},
        {"deletion target",
         [] { DownloadDeletionService deletion(DownloadDeletionService::Deps{.feedback = feedbackOn()}); }},
        {"deletion files", [] { DownloadDeletionService deletion(withTarget<DownloadDeletionService::Deps>()); }},
        {"opener target", [] { DownloadOpener opener(DownloadOpener::Deps{.feedback = feedbackOn()}); }},
        {"opener files", [] { DownloadOpener opener(withTarget<DownloadOpener::Deps>()); }},
        {"opener studio",
         [] {
             // The opener's files port is bound as well, because otherwise the constructor would
             // stop at DownloadFileCheck and never report StudioLauncher.
             auto deps = withTarget<DownloadOpener::Deps>();
             deps.files = std::make_shared<DiskDownloadFileCheck>();
             DownloadOpener opener(deps);
         }},
        {"row questions", [] { DownloadRowDialogs dialogs(nullptr, nullptr); }},
        {"row commands", [] { DownloadRowDialogs dialogs(std::make_shared<DismissedQuestions>(), nullptr); }},
        {"groups target", [] { GroupCommands groups(GroupCommands::Deps{.feedback = feedbackOn()}); }},
        {"post target",
         [] { TikTokPostDetailModel post(TikTokPostDetailModel::Deps{.feedback = feedbackOn()}); }},
    };
    return rows;
}

} // namespace

class DownloadListRequiredPortsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anUnboundPortFailsAtConstruction_data()
    {
        QTest::addColumn<QString>("message");
        // Builds the whole message from its parts; the opener studio row expects "DownloadOpener:
        // the StudioLauncher is required".
        const auto row = [](const char* tag, const char* owner, const char* port) {
            QTest::newRow(tag) << QStringLiteral("%1: the %2 is required").arg(QLatin1String(owner), QLatin1String(port));
        };
        row("commands target", "DownloadCommands", "DownloadCommandTarget");
        row("commands links", "DownloadCommands", "DownloadDesktopLinks");
        row("deletion target", "DownloadDeletionService", "DownloadCommandTarget");
        row("deletion files", "DownloadDeletionService", "DownloadFileCheck");
        row("opener target", "DownloadOpener", "DownloadCommandTarget");
        row("opener files", "DownloadOpener", "DownloadFileCheck");
        row("opener studio", "DownloadOpener", "StudioLauncher");
        // Both arguments are null in this row's construction, so it also fixes the order: the
        // questions are reported before the commands.
        row("row questions", "DownloadRowDialogs", "DownloadRowQuestions");
        row("row commands", "DownloadRowDialogs", "DownloadCommands");
        row("groups target", "GroupCommands", "DownloadCommandTarget");
        row("post target", "TikTokPostDetailModel", "DownloadCommandTarget");
    }
    void anUnboundPortFailsAtConstruction()
    {
        QFETCH(QString, message);
        // Stays empty when the constructor throws nothing, and the comparison at the end then
        // fails.
        QString thrown;
        try {
            // A tag without a builder makes at throw std::out_of_range, which the handler below
            // does not catch, so a forgotten entry is not mistaken for a missing port.
            builders().at(QTest::currentDataTag())();
        } catch (const std::invalid_argument& error) {
            thrown = QString::fromUtf8(error.what());
        }
        QCOMPARE(thrown, message);
    }
};

KORVEL_TEST_CLASS(DownloadListRequiredPortsTest);
#include "tst_required_ports.moc"
