#include "core/binaries/binary_type.h"
#include "features/download_runtime/data/run_sources/learned_ffmpeg_location.h"
#include "features/ytdlp/data/ytdlp/ytdlp_collaborators.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QTest>

using namespace korvel;

namespace {

// Answers the ffmpeg look-up only once the test releases it.
class HeldToolRegistry final : public YtDlpToolRegistry {
public:
    QTimer release;
    std::optional<QString> ffmpeg;
    HeldToolRegistry() { release.setSingleShot(true); }
    QCoro::Task<std::optional<QString>> binaryPath(BinaryType type) override {
        if (type != BinaryType::ffmpeg)
            co_return std::nullopt;
        co_await qCoro(&release, &QTimer::timeout);
        co_return ffmpeg;
    }
    QCoro::Task<std::optional<QString>> version(BinaryType) override { co_return std::nullopt; }
    QCoro::Task<bool> repair(BinaryType) override { co_return false; }
};

} // namespace

class LearnedFfmpegLocationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Asked before the registry answers the location names none; then the
    // registry's path, even once the registry itself is dropped.
    void namesTheRegistrysAnswerOnceItCame() {
        auto tools = std::make_shared<HeldToolRegistry>();
        tools->ffmpeg = QStringLiteral("/opt/tools/ffmpeg");
        const LearnedFfmpegLocation location(tools);
        QCOMPARE(location.ffmpegPath(), std::optional<QString>());
        tools->release.start(0);
        QTRY_COMPARE(location.ffmpegPath(), std::optional<QString>(QStringLiteral("/opt/tools/ffmpeg")));
    }
};

KORVEL_TEST_CLASS(LearnedFfmpegLocationTest);
#include "tst_learned_ffmpeg_location.moc"
