/*
 * Turns each warning or worse into a framed, time-stamped block and appends it to the log file.
 * log formats and cleans the block first and takes m_mutex only to store it: in m_pending until a
 * set-up has been tried, afterwards in m_file. configure performs that set-up and writes the held
 * events ahead of new ones. getRecentLogs and cleanOldLogs copy what they need under the lock and
 * do their disk work without it. Methods ending in "Locked" expect the caller to hold the mutex,
 * except in the constructor, where no other thread can know the object yet.
 */
#include "core/logging/app_logger.h"

#include "core/errors/app_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSaveFile>
#include <cstdio>

namespace korvel {

namespace {

// 1,048,576 bytes, counted in UTF-8 after formatting.
constexpr qsizetype kMaxPendingBytes = 1 << 20;
const QString kTopBorder = QStringLiteral("┌") + QString(119, QChar(0x2500));
const QString kBottomBorder = QStringLiteral("└") + QString(119, QChar(0x2500));
const QString kDivider = QStringLiteral("├") + QString(119, QChar(0x2504));

QString levelSign(LogLevel level)
{
    switch (level) {
    case LogLevel::warning:
        return QStringLiteral("\u26A0\uFE0F");
    case LogLevel::error:
        return QStringLiteral("\u26D4");
    case LogLevel::fatal:
        return QStringLiteral("\U0001F47E");
    // debug and info have no sign; log returns before formatting them.
    default:
        return {};
    }
}

QStringList textLines(const QString& text) { return text.split(QLatin1Char('\n')); }

// Frames of the trace that lie outside the logger, at most three.
QStringList usefulFrames(const StackTrace& trace)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^#\\d+\\s*"));
    QStringList frames;
    for (QString frame : trace) {
        // The trace's own number goes, since format numbers the remaining frames again from 0.
        frame.remove(leadingNumber);
        if (frame.trimmed().isEmpty() || frame.contains(QLatin1String("korvel::AppLogger"))
            || frame.contains(QLatin1String("korvel::currentStackTrace")))
            continue;
        frames << frame;
        if (frames.size() == 3)
            break;
    }
    return frames;
}

} // namespace

LogError::LogError(const std::exception& error)
    : m_text(QString::fromUtf8(error.what()))
{
}
LogError::LogError(const std::exception_ptr& error)
    : m_text(errorText(error))
{
}
LogError::LogError(QString text)
    : m_text(std::move(text))
{
}
LogError::LogError(const char* text)
    : m_text(QString::fromUtf8(text))
{
}

// A one-line error with two frames and a one-line message gives eight lines: top border, error,
// divider, two frames, divider, message, bottom border. Without an error there is only the message
// between the borders, and a stack trace passed in is not shown.
QStringList LogFormatter::format(LogLevel level, const QString& message, const std::optional<LogError>& error,
                                 const std::optional<StackTrace>& stackTrace)
{
    QStringList lines{kTopBorder};
    if (error) {
        for (const QString& line : textLines(error->text()))
            lines << QStringLiteral("│ ") + line;
        lines << kDivider;
        // With no trace from the caller, the current one is taken here, so format has to run on
        // the thread that logs.
        const QStringList frames = usefulFrames(stackTrace ? *stackTrace : currentStackTrace());
        if (!frames.isEmpty()) {
            for (int i = 0; i < frames.size(); ++i)
                lines << QStringLiteral("│ #%1   %2").arg(i).arg(frames[i]);
            lines << kDivider;
        }
    }
    const QString prefix = QStringLiteral("│ ") + levelSign(level) + QLatin1Char(' ');
    for (const QString& line : message.split(QLatin1Char('\n')))
        lines << prefix + line;
    lines << kBottomBorder;
    return lines;
}

QString LogFormatter::cleanLine(const QString& line)
{
    static const QRegularExpression colour(QStringLiteral("\\x1B\\[[0-9;]*m"));
    static const QRegularExpression token(QStringLiteral("([?&])c=[A-Za-z0-9_-]{43}(?![A-Za-z0-9_-])(&?)"));
    QString cleaned = line;
    // Colours go first: a sequence in the middle of a token would break its run of 43 characters
    // and hide it from the pattern.
    cleaned.remove(colour);
    if (!cleaned.contains(QLatin1String("c=")))
        return cleaned;
    // One match at a time, because a match also takes the "&" that the next token needs as its
    // separator. In "?c=A&c=B", with A and B standing for full tokens, the first round leaves
    // "?c=B" and the second leaves nothing.
    while (true) {
        const auto match = token.match(cleaned);
        if (!match.hasMatch())
            break;
        // Another parameter follows: keep the separator before the token and drop the trailing "&".
        const QString replacement = match.captured(2).isEmpty() ? QString() : match.captured(1);
        const QString next = cleaned.left(match.capturedStart()) + replacement + cleaned.mid(match.capturedEnd());
        if (next == cleaned)
            break;
        cleaned = next;
    }
    return cleaned;
}

AppLogger::AppLogger(QString brandId, std::function<QString()> supportFolder, std::shared_ptr<const Clock> clock)
    : m_brandId(std::move(brandId))
    , m_supportFolder(std::move(supportFolder))
    , m_clock(std::move(clock))
{
    // Without a folder function the set-up stays open, and events are held until configure runs.
    if (m_supportFolder)
        setUpFileLocked();
}

AppLogger::~AppLogger() = default;

std::shared_ptr<const Clock> AppLogger::clock() const
{
    std::lock_guard lock(m_mutex);
    return m_clock;
}

// Uses the local date, so the name changes at local midnight. Writer and reader both build the
// name here and must keep doing so to meet at the same file.
QString AppLogger::todaysFileNameLocked() const
{
    const QString date = toLocalDateTime(m_clock->now()).toString(QStringLiteral("yyyy-MM-dd"));
    return m_brandId + QLatin1Char('_') + date + QStringLiteral(".log");
}

std::optional<QString> AppLogger::logFolderLocked() const
{
    if (!m_supportFolder)
        return std::nullopt;
    // The folder function may throw, which counts as having no folder. Outside the constructor it
    // runs with m_mutex held, so it must not log a warning or worse through this logger: log takes
    // the same mutex, which is not recursive.
    try {
        return QDir(m_supportFolder()).filePath(QStringLiteral("logs"));
    } catch (...) {
        return std::nullopt;
    }
}

void AppLogger::setUpFileLocked()
{
    // Set before anything can fail. After a failed set-up with no file open, log drops events
    // instead of holding them for good.
    m_setUpDone = true;
    const auto folder = logFolderLocked();
    if (!folder || !QDir().mkpath(*folder))
        return;
    auto file = std::make_unique<QFile>(QDir(*folder).filePath(todaysFileNameLocked()));
    // Append keeps what earlier runs of the same day wrote.
    if (!file->open(QIODevice::Append | QIODevice::WriteOnly))
        return;
    m_file = std::move(file);
}

QString AppLogger::currentFilePath() const
{
    std::lock_guard lock(m_mutex);
    return m_file ? m_file->fileName() : QString();
}

void AppLogger::debug(const QString& message, const std::optional<LogError>& error,
                      const std::optional<StackTrace>& stackTrace)
{
    log(LogLevel::debug, message, error, stackTrace);
}
void AppLogger::info(const QString& message) { log(LogLevel::info, message, std::nullopt, std::nullopt); }
void AppLogger::warning(const QString& message, const std::optional<LogError>& error,
                        const std::optional<StackTrace>& stackTrace)
{
    log(LogLevel::warning, message, error, stackTrace);
}
void AppLogger::error(const QString& message, const std::optional<LogError>& error,
                      const std::optional<StackTrace>& stackTrace)
{
    log(LogLevel::error, message, error, stackTrace);
}
void AppLogger::fatal(const QString& message, const std::optional<LogError>& error,
                      const std::optional<StackTrace>& stackTrace)
{
    log(LogLevel::fatal, message, error, stackTrace);
}

void AppLogger::log(LogLevel level, const QString& message, const std::optional<LogError>& error,
                    const std::optional<StackTrace>& stackTrace)
{
    // Relies on the order of LogLevel: values placed before warning never reach the file.
    if (level < LogLevel::warning) {
        if (qEnvironmentVariableIsSet("KORVEL_LOG_VERBOSE"))
            std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    try {
        // clock() locks and releases m_mutex itself, so it has to be called before the lock below
        // is taken.
        const auto now = clock();
        // One stamp serves the whole block, so its lines share the same time even when formatting
        // is slow.
        const QString stamp = QLatin1Char('[')
            + toLocalDateTime(now ? now->now() : SystemClock().now()).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
            + QStringLiteral("] ");
        QByteArray block;
        // Cleaning comes after formatting, so error text, frames and message all pass through
        // cleanLine.
        for (const QString& line : LogFormatter::format(level, message, error, stackTrace))
            block += (stamp + LogFormatter::cleanLine(line) + QLatin1Char('\n')).toUtf8();
        std::lock_guard lock(m_mutex);
        if (!m_setUpDone) {
            // Held until the file is known; a process that never learns it keeps the newest events.
            m_pending += block;
            if (m_pending.size() > kMaxPendingBytes)
                m_pending.remove(0, m_pending.size() - kMaxPendingBytes);
            return;
        }
        if (!m_file)
            return;
        m_file->write(block);
        // getRecentLogs opens the file separately and would miss anything still in this object's
        // buffer.
        m_file->flush();
    } catch (const std::exception& e) {
        // Goes to stderr, since logging the failure could fail in the same way again.
        std::fprintf(stderr, "AppLogger: could not write an event: %s\n", e.what());
    }
}

void AppLogger::configure(QString brandId, std::function<QString()> supportFolder, std::shared_ptr<const Clock> clock)
{
    std::lock_guard lock(m_mutex);
    m_brandId = std::move(brandId);
    m_supportFolder = std::move(supportFolder);
    m_clock = std::move(clock);
    setUpFileLocked();
    // The lock is held from the set-up to here, so no newer event can get into the file ahead of
    // the held ones.
    if (m_file && !m_pending.isEmpty()) {
        m_file->write(m_pending);
        m_file->flush();
    }
    // Cleared even when no file could be opened, as log no longer adds to it after the set-up.
    m_pending.clear();
}

QCoro::Task<QString> AppLogger::getRecentLogs(LogScrubber scrub, int maxLines) const
{
    try {
        QString path;
        {
            // Only the path is worked out under the lock; reading and scrubbing do not hold up
            // threads that log.
            std::lock_guard lock(m_mutex);
            const auto folder = logFolderLocked();
            if (!folder)
                co_return QString();
            path = QDir(*folder).filePath(todaysFileNameLocked());
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            co_return QString();
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // Each written line ends in a line feed, so the split leaves an empty last entry, which
        // would otherwise count towards maxLines.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        // With 250 lines and a limit of 200, the first 50 are skipped.
        if (lines.size() > maxLines)
            lines = lines.mid(lines.size() - maxLines);
        // An exception from scrub gives an empty text, so unscrubbed lines are not returned.
        co_return scrub(lines.join(QLatin1Char('\n')));
    } catch (...) {
        co_return QString();
    }
}

QCoro::Task<> AppLogger::cleanOldLogs() const
{
    try {
        std::optional<QString> folder;
        Instant now;
        {
            std::lock_guard lock(m_mutex);
            folder = logFolderLocked();
            now = m_clock->now();
        }
        if (!folder || !QFileInfo(*folder).isDir())
            co_return;
        const QFileInfoList entries = QDir(*folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            // Goes by the ending alone, so log files under another brand id age out too.
            if (!entry.fileName().endsWith(QLatin1String(".log")))
                continue;
            const auto age = now - fromDateTime(entry.lastModified());
            // Whole days are compared: a file of 7 days and 23 hours counts as 7 and stays, one of
            // 8 days goes. A modification time in the future gives a negative age and stays.
            if (std::chrono::floor<std::chrono::days>(age).count() > 7)
                QFile::remove(entry.absoluteFilePath());
        }
    } catch (...) {
    }
    co_return;
}

AppLogger& appLogger()
{
    // Created on first use, which C++ makes safe between threads. The empty folder function is
    // what makes it hold events at first.
    static AppLogger logger(QString(), {}, std::make_shared<SystemClock>());
    return logger;
}

void configureAppLogger(QString brandId, std::function<QString()> supportFolder, std::shared_ptr<const Clock> clock)
{
    appLogger().configure(std::move(brandId), std::move(supportFolder), std::move(clock));
}

} // namespace korvel
