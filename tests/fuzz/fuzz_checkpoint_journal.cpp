// The media output checkpoint journal as a later run reads it back from a
// state folder: each line of the input is one revision file, 0000.json
// first. Capped with -max_len: see fuzz_ytdlp_info.cpp.
#include "core/utils/files/file_system_exception.h"
#include "features/media_output/data/checkpoint_history_cache.h"
#include "features/media_output/data/checkpoint_journal_files.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvel;

namespace {

// The lease the seeds' revisions were written under.
constexpr qint64 kDownloadId = 7;
const QString kWorkspace = QStringLiteral("/work/fuzz-workspace");
constexpr int kMaxFiles = 64;

// What the recovery of a run takes as a journal it cannot use.
void read(const QString& state) {
    try {
        (void)CheckpointJournalFiles::readLatest(state, kDownloadId, kWorkspace);
    } catch (const FileSystemException&) {
    } catch (const DomainError&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const std::out_of_range&) {
    } catch (const std::invalid_argument&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir root;
    const QString state = root.filePath(QStringLiteral("state"));
    QDir(state).removeRecursively();
    QDir().mkpath(state);
    QList<QByteArray> revisions = fuzz::bytesOf(data, size).split('\n');
    if (!revisions.isEmpty() && revisions.last().isEmpty())
        revisions.removeLast();
    for (int i = 0; i < revisions.size() && i < kMaxFiles; ++i) {
        QFile file(QDir(state).filePath(QStringLiteral("%1.json").arg(i, 4, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly) || file.write(revisions[i]) != revisions[i].size())
            std::abort();
    }
    // Each input starts from a history nobody validated; the second read
    // meets the one the first read remembered.
    const CheckpointHistoryCache::Identity identity{state, kDownloadId, kWorkspace};
    CheckpointHistoryCache::instance().remember(identity, {});
    read(state);
    read(state);
    return 0;
}
