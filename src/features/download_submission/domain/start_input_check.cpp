/*
 * Checks the link and the save folder of a start before anything is started. The facts of a folder
 * are read on a worker and then judged by `judgeSaveFolder`, which holds the order of the
 * refusals; the resulting state is looked up in one table for its log name and message key.
 * Creating a folder and finding the nearest existing one are separate steps left to the caller.
 */
#include "features/download_submission/domain/start_input_check.h"

#include "core/utils/files/worker.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// Built outside any coroutine body: the worker keeps its own copy.
std::function<SaveFolderFacts()> factsLookup(const QString& path) {
    return [path] {
        SaveFolderFacts facts;
        const QFileInfo info(path);
        facts.exists = info.exists();
        facts.isFolder = info.isDir();
        if (facts.isFolder) {
            // The template's X's become a unique name, so no existing file is touched, and the
            // probe is removed when it goes out of scope.
            QTemporaryFile probe(QDir(path).filePath(u".write-probe-XXXXXX"_s));
            facts.writable = probe.open();
        }
        return facts;
    };
}

// How a state reads in a log line, and the key of what the window says of it.
struct SaveFolderWords {
    SaveFolderState state;
    const char* name;
    const char* messageKey;
};

// Each state needs a row here: one without a row falls back to the first, and would read as usable
// with no message.
constexpr SaveFolderWords kSaveFolderWords[] = {
    {SaveFolderState::usable, "usable", ""},
    {SaveFolderState::missing, "missing", "home.advancedDefaults.saveLocationMissing"},
    {SaveFolderState::invalidName, "named with a control character", "home.saveFolderInvalidName"},
    {SaveFolderState::notAFolder, "not a folder", "home.saveFolderNotAFolder"},
    {SaveFolderState::readOnly, "read-only", "home.saveFolderReadOnly"},
};

const SaveFolderWords& saveFolderWords(SaveFolderState state) {
    for (const SaveFolderWords& words : kSaveFolderWords) {
        if (words.state == state) {
            return words;
        }
    }
    return kSaveFolderWords[0];
}

std::function<bool()> folderCreation(const QString& path) {
    // `mkpath` also succeeds for a folder that already exists, so repeating the call is harmless.
    return [path] { return QDir().mkpath(path) && QFileInfo(path).isDir(); };
}

} // namespace

std::optional<QString> overlongLinkMessageKey(const QString& link) {
    // Counts UTF-16 units without the outer spaces: 8192 pass, 8193 are refused.
    if (link.trimmed().size() > kMaxLinkLength) {
        return u"home.linkTooLong"_s;
    }
    return std::nullopt;
}

const char* toString(SaveFolderState state) { return saveFolderWords(state).name; }

bool hasControlCharacters(const QString& path) {
    return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The order decides the answer. A missing path with a line break is an invalid name, not a folder
// to create, and a plain file, whose `writable` stays false, is caught before it could read as
// read-only.
SaveFolderState judgeSaveFolder(const QString& path, const SaveFolderFacts& facts) {
    if (hasControlCharacters(path)) {
        return SaveFolderState::invalidName;
    }
    if (!facts.exists) {
        return SaveFolderState::missing;
    }
    if (!facts.isFolder) {
        return SaveFolderState::notAFolder;
    }
    return facts.writable ? SaveFolderState::usable : SaveFolderState::readOnly;
}

QCoro::Task<SaveFolderState> inspectSaveFolder(QString path) {
    // Answered before the disk is touched, so no probe file is made in such a folder.
    if (hasControlCharacters(path)) {
        co_return SaveFolderState::invalidName;
    }
    auto look = factsLookup(path);
    auto looking = runOnWorker(std::move(look));
    const SaveFolderFacts facts = co_await std::move(looking);
    co_return judgeSaveFolder(path, facts);
}

QCoro::Task<bool> saveFolderIsAFile(QString path) {
    auto inspecting = inspectSaveFolder(std::move(path));
    // A path with a control character gives false even when a file stands there.
    co_return co_await std::move(inspecting) == SaveFolderState::notAFolder;
}

QCoro::Task<bool> createSaveFolder(QString path) {
    auto create = folderCreation(path);
    auto creating = runOnWorker(std::move(create));
    co_return co_await std::move(creating);
}

QString saveFolderMessageKey(SaveFolderState state) { return QString::fromLatin1(saveFolderWords(state).messageKey); }

std::optional<QString> nearestExistingFolder(const QString& path) {
    if (path.trimmed().isEmpty() || !QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    QString folder = QDir::cleanPath(path);
    // Climbs from the path itself: with only `/data` present, `/data/a/b` gives `/data`. A file on
    // the way is passed over like a missing folder. The look-ups run on the calling thread.
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        // The root is its own parent, which ends the climb.
        if (parent == folder) {
            return std::nullopt;
        }
        folder = parent;
    }
    return folder;
}

} // namespace korvel
