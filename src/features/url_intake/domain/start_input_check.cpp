#include "features/url_intake/domain/start_input_check.h"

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
            QTemporaryFile probe(QDir(path).filePath(u".write-probe-XXXXXX"_s));
            facts.writable = probe.open();
        }
        return facts;
    };
}

std::function<bool()> folderCreation(const QString& path) {
    return [path] { return QDir().mkpath(path) && QFileInfo(path).isDir(); };
}

} // namespace

std::optional<QString> overlongLinkMessageKey(const QString& link) {
    if (link.trimmed().size() > kMaxLinkLength) {
        return u"home.linkTooLong"_s;
    }
    return std::nullopt;
}

const char* toString(SaveFolderState state) {
    switch (state) {
    case SaveFolderState::usable:
        return "usable";
    case SaveFolderState::missing:
        return "missing";
    case SaveFolderState::invalidName:
        return "named with a control character";
    case SaveFolderState::notAFolder:
        return "not a folder";
    case SaveFolderState::readOnly:
        return "read-only";
    }
    return "usable";
}

bool hasControlCharacters(const QString& path) {
    return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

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
    if (hasControlCharacters(path)) {
        co_return SaveFolderState::invalidName;
    }
    auto look = factsLookup(path);
    auto looking = runOnWorker(std::move(look));
    const SaveFolderFacts facts = co_await std::move(looking);
    co_return judgeSaveFolder(path, facts);
}

QCoro::Task<bool> createSaveFolder(QString path) {
    auto create = folderCreation(path);
    auto creating = runOnWorker(std::move(create));
    co_return co_await std::move(creating);
}

QString saveFolderMessageKey(SaveFolderState state) {
    switch (state) {
    case SaveFolderState::usable:
        return {};
    case SaveFolderState::missing:
        return u"home.advancedDefaults.saveLocationMissing"_s;
    case SaveFolderState::invalidName:
        return u"home.saveFolderInvalidName"_s;
    case SaveFolderState::notAFolder:
        return u"home.saveFolderNotAFolder"_s;
    case SaveFolderState::readOnly:
        return u"home.saveFolderReadOnly"_s;
    }
    return {};
}

std::optional<QString> nearestExistingFolder(const QString& path) {
    if (path.trimmed().isEmpty() || !QDir::isAbsolutePath(path)) {
        return std::nullopt;
    }
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) {
            return std::nullopt;
        }
        folder = parent;
    }
    return folder;
}

} // namespace korvel
