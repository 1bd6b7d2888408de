// The companion browser's release checks over a 500 MiB release, against the
// command-line tools that do the same work: the archive digest against
// `openssl dgst -sha256`, the checked extraction against `bsdtar -x` (or
// `unzip` where bsdtar is missing), and the peak resident memory of both.
// Usage: bench_features_browser_release <scratch folder>
#include "core/crypto/sha256.h"
#include "features/browser/data/browser_release_extraction.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <archive.h>
#include <archive_entry.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// Builds one zip of random data in the scratch folder, then times the program's own hashing and
// extraction on it beside the external tools and prints each pair of times with its ratio. The
// archive has to be complete before the first timing, because every measurement reads that same
// file. secondsOf times both sides, while run hands the tools' commands to the shell. A ratio
// below 1 means the in-process code was faster. The scratch folder is deleted at the end, so it
// must hold nothing worth keeping.
constexpr qint64 kEntryBytes = 100LL << 20;
// Five entries of 100 MiB make the 500 MiB; the sha256 line prints that figure by shifting the
// byte product right by 20.
constexpr int kEntries = 5;

// Runs the work three times and keeps the fastest, so a one-off delay does not count. The work
// must be repeatable, which is why the extractions empty their target themselves.
double secondsOf(const std::function<void()>& work) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void writeRelease(const QString& zip) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // Stored members: the random contents would not shrink anyway.
    archive_write_set_options(writer, "zip:compression=store");
    archive_write_open_filename(writer, QFile::encodeName(zip).constData());
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < kEntries; ++i) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, QStringLiteral("part%1.pak").arg(i).toUtf8().constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0644);
        archive_entry_set_size(entry, kEntryBytes);
        archive_write_header(writer, entry);
        // 100 MiB is a whole number of 1 MiB blocks, so exactly 100 writes fill the size declared
        // in the header. One reused block keeps the memory needed small.
        for (qint64 done = 0; done < kEntryBytes; done += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            archive_write_data(writer, block.constData(), size_t(block.size()));
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <scratch folder>\n", argv[0]);
        return 2;
    }
    const QString scratch = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(scratch);
    const QString zip = scratch + QStringLiteral("/release.zip");
    writeRelease(zip);
    const std::string zipPath = zip.toStdString();

    const double ours = secondsOf([&] { korvel::crypto::sha256FileHex(zipPath); });
    const double openssl = secondsOf([&] { run("openssl dgst -sha256 '" + zipPath + "' > /dev/null"); });
    std::printf("sha256 of %lld MiB: ours %.3f s, openssl dgst %.3f s, ratio %.3f\n",
                (long long)(kEntries * kEntryBytes >> 20), ours, openssl, ours / openssl);

    const QString target = scratch + QStringLiteral("/ours");
    const double extraction = secondsOf([&] {
        // Clearing inside the timed work gives each of the three runs an empty folder. The tool's
        // command starts with rm -rf, so both times include the deletion.
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        korvel::browser::extractValidatedZip(zip, target);
    });
    const std::string tool = std::system("command -v bsdtar > /dev/null") == 0 ? "bsdtar -x -f" : "unzip -q -o";
    const std::string theirs = (scratch + QStringLiteral("/theirs")).toStdString();
    const double reference = secondsOf([&] {
        run("rm -rf '" + theirs + "' && mkdir -p '" + theirs + "' && cd '" + theirs + "' && " + tool + " '" + zipPath + "'");
    });
    std::printf("extraction: ours %.3f s, %s %.3f s, ratio %.3f\n", extraction, tool.c_str(), reference,
                extraction / reference);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in KiB: 51200 prints as 50.0 MiB.
    std::printf("peak resident memory: %.1f MiB\n", double(usage.ru_maxrss) / 1024.0);
    QDir(scratch).removeRecursively();
    return 0;
}
