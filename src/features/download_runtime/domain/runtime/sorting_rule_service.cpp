/*
 * Picks the first enabled rule that fits a download and moves the file to the folder and name the
 * rule yields. applyRule expands the template, rejects a name that would leave the folder, creates
 * the folder and hands the move to publishWithoutReplacement. That tries numbered names until one
 * can be taken, and copies and then unlinks when the two paths lie on different volumes. Existence
 * checks, copying and unlinking run on a worker while the coroutine waits. A failed move ends as a
 * logged warning and the old path, so callers of applyRule can use the returned path either way.
 */
#include "features/download_runtime/domain/runtime/sorting_rule_service.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/files/file_publication.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace korvel {

namespace {

// Together with the process id this gives each copy its own temporary name, such as
// ".sorting-4711-0.part" and then ".sorting-4711-1.part", even when two copies run at once.
std::atomic<qint64> g_copyCounter{0};

// Keeps a value from adding folders or forbidden characters to the name: "AC/DC:  Live" becomes
// "AC_DC_ Live". Line breaks and tabs count as white space and shrink to one space too.
QString sanitizeTemplateValue(const QString& value)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QString text = value;
    text.replace(unsafe, QStringLiteral("_"));
    text.replace(spaces, QStringLiteral(" "));
    return text.trimmed();
}

// Takes the part from the last dot on: "clip.tar.gz" gives ".gz", a name without a dot gives
// nothing, and ".hidden" is all extension with an empty stem.
QString extensionWithDot(const QString& filename)
{
    const qsizetype dot = filename.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : filename.mid(dot);
}

// A rule with neither a folder nor a template would change nothing. Leaving it out of the match
// lets a later rule have its turn.
bool hasAction(const SortingRule& rule)
{
    return !rule.destFolder.trimmed().isEmpty() || !rule.renameTemplate.trimmed().isEmpty();
}

// exists() follows links and is false for a link whose target is gone. The second test makes such
// a link count as a taken name.
bool existsNoFollow(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QCoro::Task<bool> existsOnWorker(QString path)
{
    auto check = [path] { return existsNoFollow(path); };
    auto task = runOnWorker(std::move(check));
    co_return co_await std::move(task);
}

// The copy made on a worker, then published under its final name.
QCoro::Task<> copyThenPublish(std::function<bool()> copying, QString temporary, QString candidate)
{
    auto copy = runOnWorker(std::move(copying));
    co_await std::move(copy);
    auto publishing = publishFileWithoutReplacement(temporary, candidate);
    co_await std::move(publishing);
}

// Copies to a hidden temporary beside the target, checks the length, then
// publishes without replacement; the temporary never survives a failure.
QCoro::Task<> copyAcrossVolumes(QString source, QString candidate)
{
    // The temporary lies in the target's own folder, so publishing it stays within one volume and
    // does not meet the cross-device error again.
    const QString folder = QFileInfo(candidate).absolutePath();
    const QString temporary = QDir(folder).filePath(QStringLiteral(".sorting-%1-%2.part")
                                                        .arg(QCoreApplication::applicationPid())
                                                        .arg(g_copyCounter.fetch_add(1)));
    auto copying = [source, temporary] {
        // The kernel copies (sendfile): a copy through a small user buffer
        // takes several times as long as cp for a large download.
        std::error_code error;
        if (!std::filesystem::copy_file(QFile::encodeName(source).toStdString(),
                                        QFile::encodeName(temporary).toStdString(), error)) {
            // copy_file may return false without setting an error code, for which EIO stands in.
            throw FileSystemException(QStringLiteral("Copy failed"), temporary,
                                      osErrorFromErrno("copy", error ? error.value() : EIO));
        }
        // Only the lengths are compared, which catches a short copy before it gets its final name.
        if (QFileInfo(temporary).size() != QFileInfo(source).size())
            throw FileSystemException(QStringLiteral("Incomplete copy"), temporary, OsError{});
        return true;
    };
    auto moving = copyThenPublish(std::move(copying), temporary, candidate);
    const Caught<void> moved = co_await caught(std::move(moving));
    if (errorIs<FileSystemException>(moved.exceptionOrNull()))
        QFile::remove(temporary);
    // The failure is thrown on only after the cleanup, so the caller sees the original exception.
    if (moved.isFailure())
        std::rethrow_exception(moved.exceptionOrNull());
}

// Takes the original's name away on a worker and returns the errno of a
// failed unlink, or 0. A large file's pages are freed when its last
// descriptor closes, which for a gigabyte in tmpfs takes a fifth of a
// second: one descriptor held across the unlink is closed by a pool thread,
// so the file is gone from its folder when the move returns and nobody
// waits for the kernel to reclaim it.
QCoro::Task<int> removeOriginal(QString source)
{
    auto removing = [source] {
        const QByteArray path = QFile::encodeName(source);
        // The descriptor must be opened before the unlink, while the name still exists. A symbolic
        // link fails to open because of O_NOFOLLOW; the unlink then still removes the link itself,
        // and there is nothing to close.
        const int held = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // errno is read at once, before a later call can overwrite it.
        const int error = ::unlink(path.constData()) == 0 ? 0 : errno;
        if (held >= 0)
            QThreadPool::globalInstance()->start([held] { ::close(held); });
        return error;
    };
    co_return co_await runOnWorker(std::move(removing));
}

} // namespace

// For "a.mp4" the names tried are "a.mp4", "a (1).mp4" and so on up to "a (999).mp4". A taken name
// leads to the next number; any other failure ends the search, since another number would not cure
// it.
QCoro::Task<QString> publishWithoutReplacement(QString source, QString target, RuntimeLog log)
{
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    const QString extension = extensionWithDot(targetInfo.fileName());
    const QString stem = targetInfo.fileName().chopped(extension.size());
    for (int n = 0; n < SortingRuleService::maxCandidateNames; ++n) {
        const QString candidate =
            n == 0 ? target : QDir(folder).filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(extension));
        auto taken = existsOnWorker(candidate);
        if (co_await std::move(taken))
            continue;
        // co_await is not allowed inside a catch handler, so the error is kept here and the next
        // check runs after the handler has ended.
        std::optional<FileSystemException> failure;
        try {
            auto moving = publishFileWithoutReplacement(source, candidate);
            co_await std::move(moving);
            co_return candidate;
        } catch (const FileSystemException& error) {
            failure = error;
        }
        // Another process may have taken the name since the first check. If the name exists now,
        // the next number is tried, whatever the error said.
        auto takenNow = existsOnWorker(candidate);
        if (co_await std::move(takenNow))
            continue;
        // Only a move between volumes is worth copying for. Other errors, such as a denied
        // permission, go to the caller.
        if (failure->osError().code != kErrorNotSameDevice)
            throw *failure;
        std::optional<FileSystemException> copyFailure;
        try {
            auto copying = copyAcrossVolumes(source, candidate);
            co_await std::move(copying);
        } catch (const FileSystemException& error) {
            copyFailure = error;
        }
        if (copyFailure) {
            auto takenAfterCopy = existsOnWorker(candidate);
            if (co_await std::move(takenAfterCopy))
                continue;
            throw *copyFailure;
        }
        // The original goes only once the copy has its final name, so a failure before this point
        // leaves the source in place. If the unlink fails, both files remain and the copy's path
        // is still the result.
        auto removing = removeOriginal(source);
        const int removalError = co_await std::move(removing);
        if (removalError != 0 && log)
            log(LogLevel::warning, QStringLiteral("[SortingRule] Could not remove the original after copying: ")
                                       + QString::fromUtf8(std::strerror(removalError)));
        co_return candidate;
    }
    throw FileSystemException(QStringLiteral("Sorting rule destination names exhausted"), target, OsError{});
}

SortingRuleService::SortingRuleService(RuntimeLog log)
    : m_log(std::move(log))
{
}

void SortingRuleService::log(LogLevel level, const QString& line) const
{
    if (m_log)
        m_log(level, line);
}

std::optional<SortingRule> SortingRuleService::findMatchingRule(const DownloadEntity& download,
                                                                const QList<SortingRule>& rules) const
{
    // Sorts a copy, so the caller's list keeps its order. The stable sort lets rules with the same
    // order value keep their place in the list, which decides between them.
    QList<SortingRule> ordered = rules;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SortingRule& a, const SortingRule& b) { return a.order < b.order; });
    for (const auto& rule : ordered)
        if (rule.isEnabled && hasAction(rule) && matchesRule(download, rule))
            return rule;
    return std::nullopt;
}

// An empty condition is met by any download, so a rule without conditions fits all of them. The
// conditions that are filled in must hold together, and letter case does not count.
bool SortingRuleService::matchesRule(const DownloadEntity& download, const SortingRule& rule) const
{
    const SortingCondition& condition = rule.condition;
    if (!condition.platform.isEmpty() && download.platform.toLower() != condition.platform.toLower())
        return false;
    if (!condition.fileExtension.isEmpty()) {
        const qsizetype dot = download.filename.lastIndexOf(QLatin1Char('.'));
        // Compared without the dot: "Clip.MP4" gives "mp4", and a name without a dot gives an
        // empty extension that fails the condition.
        const QString extension = dot < 0 ? QString() : download.filename.mid(dot + 1).toLower();
        if (extension != condition.fileExtension.toLower())
            return false;
    }
    if (!condition.urlContains.isEmpty()
        && !download.browserUrl().toLower().contains(condition.urlContains.toLower()))
        return false;
    return true;
}

QString SortingRuleService::applyRename(const QString& renameTemplate, const DownloadEntity& download) const
{
    if (renameTemplate.trimmed().isEmpty())
        return download.filename;
    const QString extension = extensionWithDot(download.filename);
    const QDate date = toLocalDateTime(download.updatedAt).date();
    // Month and day are padded to two digits, so 7 March 2024 becomes "20240307".
    const QString downloadDate =
        QString::number(date.year()) + QStringLiteral("%1%2").arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
    QString result = renameTemplate;
    // Without a title the whole file name stands in, extension included. The check at the end then
    // finds "clip.mp4" already complete and adds nothing.
    result.replace(QStringLiteral("{title}"),
                   sanitizeTemplateValue(download.title.value_or(download.filename)));
    result.replace(QStringLiteral("{uploader}"),
                   sanitizeTemplateValue(download.uploader.value_or(QString())));
    result.replace(QStringLiteral("{date}"), sanitizeTemplateValue(download.uploadDate.value_or(QString())));
    result.replace(QStringLiteral("{download_date}"), sanitizeTemplateValue(downloadDate));
    result.replace(QStringLiteral("{platform}"), sanitizeTemplateValue(download.platform));
    result.replace(QStringLiteral("{quality}"),
                   sanitizeTemplateValue(download.qualityLabel.value_or(QString())));
    result.replace(QStringLiteral("{ext}"), extension.mid(1));
    // Keeps the file's extension whatever the template says. With ".mp4", both "{title}.{ext}" and
    // "{title}." end as "Clip.mp4": the first already ends with it, the second loses its bare dot
    // first.
    if (!extension.isEmpty() && !result.endsWith(extension)) {
        if (result.endsWith(QLatin1Char('.')))
            result.chop(1);
        result += extension;
    }
    // Empty only when the file has no extension and the placeholders expand to nothing, for
    // example "{uploader}" without an uploader.
    return result.isEmpty() ? download.filename : result;
}

QCoro::Task<QString> SortingRuleService::applyRule(DownloadEntity download, SortingRule rule) const
{
    const QString oldPath = QDir(download.savePath).filePath(download.filename);
    // The log is copied out of the service, and nothing after the first co_await reads a member.
    // Keep it so, as the service may be gone when the coroutine resumes.
    const RuntimeLog logger = m_log;
    const auto warn = [logger](const QString& line) {
        if (logger)
            logger(LogLevel::warning, line);
    };
    // The template itself may hold separators or "..": the expanded name must
    // stay a single file name inside the target folder.
    const auto newName = rule.renameTemplate.isEmpty()
        ? std::optional<QString>(QFileInfo(oldPath).fileName())
        : SortingRule::containedFileName(applyRename(rule.renameTemplate, download));
    if (!newName) {
        warn(QStringLiteral("[SortingRule] Failed to apply rule: the file name would leave the target folder"));
        co_return oldPath;
    }
    const QString folder = rule.destFolder.isEmpty() ? download.savePath : rule.destFolder;
    const QString target = QDir(folder).filePath(*newName);
    // Without this test the search would find the file's own name taken and rename "clip.mp4" to
    // "clip (1).mp4". Cleaning both paths makes spellings such as "a//b" and "a/b" equal.
    if (QDir::cleanPath(target) == QDir::cleanPath(oldPath))
        co_return oldPath;
    try {
        // Checked before the folder is made, so a missing source leaves no empty folder behind.
        auto sourceExists = existsOnWorker(oldPath);
        if (!co_await std::move(sourceExists)) {
            warn(QStringLiteral("[SortingRule] Source file not found: ") + oldPath);
            co_return oldPath;
        }
        if (!QDir().mkpath(folder))
            throw FileSystemException(QStringLiteral("Cannot create folder"), folder, osErrorFromErrno("mkdir", errno));
        auto publishing = publishWithoutReplacement(oldPath, target, logger);
        const QString finalPath = co_await std::move(publishing);
        if (logger)
            logger(LogLevel::info, QStringLiteral("[SortingRule] Rule \"%1\" moved %2 -> %3").arg(rule.name, oldPath, finalPath));
        co_return finalPath;
    } catch (...) {
        warn(QStringLiteral("[SortingRule] Failed to apply rule: ") + errorText(std::current_exception()));
    }
    co_return oldPath;
}

} // namespace korvel
