/*
 * Supplies the download facts of each managed tool from a catalog that is fetched, checked entry
 * by entry and kept in memory. Both resolve methods go through load, which serves the kept catalog
 * while it is fresh and otherwise fetches; adopt takes in a good body, and fallBack handles a
 * failed fetch or a body that adopt refuses. When entries are missing or invalid, a saved or
 * embedded copy can fill in. Coroutines that use members after a wait first check that the catalog
 * object still exists.
 */
#include "core/binaries/managed_tools_manifest.h"

#include "core/binaries/tool_archive.h"
#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/bounded_json.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/json_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QDir>
#include <QFileInfo>
#include <qcorofuture.h>
#include <qcorosignal.h>

namespace korvel {

namespace {
// Bounds one request, not the whole fetch with its retries and pauses.
constexpr auto fetchLimit = std::chrono::seconds(15);
// For this long (30 minutes) after a good fetch, load answers from memory.
constexpr qint64 cacheSeconds = 1800;
// While no live catalog has been read, a restored copy is served for this long before the network
// is tried again.
constexpr qint64 backupReuseSeconds = 300;
// When a refresh fails, the live catalog read before stays in use for this long until the next
// try.
constexpr qint64 refreshRetrySeconds = 300;
// Smallest gap since the last fetch began for tryLiveAgain to have any effect.
constexpr qint64 tryLiveAgainSeconds = 60;

// What a catalog entry of a tool must look like. archiveEntry is the program's name inside the
// archive, and null for tools that are downloaded as a plain file.
struct CatalogFacts {
    const char* fileName;
    bool isArchive;
    const char* archiveEntry;
};

CatalogFacts catalogFacts(BinaryType type)
{
    switch (type) {
    case BinaryType::ytDlp:
        return {"yt-dlp", false, nullptr};
    case BinaryType::ffmpeg:
        return {"ffmpeg-linux-x64.tar.xz", true, "ffmpeg"};
    case BinaryType::galleryDl:
        return {"gallery-dl", false, nullptr};
    case BinaryType::deno:
        return {"deno", false, nullptr};
    }
    return {"", false, nullptr};
}

// The one-dir yt-dlp build: an archive of the program with its runtime folder.
constexpr const char* oneDirId = "yt-dlp-onedir";
constexpr const char* oneDirFileName = "yt-dlp_linux.zip";

// Ties a URL to the expected file: a path ending in "/v2/deno" passes for "deno", and one ending
// in "/v2/deno.zip" does not. Empty segments are skipped, so a path without any name fails.
bool lastSegmentIs(const QUrl& url, const QString& fileName)
{
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !segments.isEmpty() && segments.last() == fileName;
}

// Wants 64 hex digits in lowercase; the same digest in uppercase is refused. The type test comes
// first because get would throw on a value that is not a string.
bool isDigest(const Json& value)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return value.is_string() && pattern.match(QString::fromStdString(value.get<std::string>())).hasMatch();
}

// Timeouts, rate limits and server errors may pass by themselves; a status such as 404 is final.
bool isRetriedStatus(int status) { return status == 408 || status == 429 || status >= 500; }

// A status refusal that the fetch may try again.
class RetriedStatus final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace

QString toString(ManagedToolsManifestSource source)
{
    return source == ManagedToolsManifestSource::saved ? QStringLiteral("saved") : QStringLiteral("bundled");
}

QString ToolsCatalogOrigin::defaultBaseUrl() { return QStringLiteral("https://downloads.korvel.app"); }

ToolsCatalogOrigin::ToolsCatalogOrigin(QUrl baseUrl)
    : m_base(std::move(baseUrl))
{
}

QUrl ToolsCatalogOrigin::manifestUrl() const
{
    QUrl url = m_base;
    QString path = url.path();
    // Trailing slashes are dropped so that the join gives one: a base path of "/base//" leads to
    // "/base/media-tools/...".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/media-tools/%1/v2/manifest.json").arg(QLatin1String(platform)));
    return url;
}

// Decides whether a catalog may point to this URL. The scheme must equal the base's; a local base
// then allows files below its folder, and any other base needs https and the same host. A plain
// http base therefore allows nothing.
bool ToolsCatalogOrigin::allows(const QUrl& url) const
{
    if (!url.isValid() || url.scheme() != m_base.scheme())
        return false;
    if (m_base.isLocalFile()) {
        // The slash at the end keeps a sibling out: with root "/srv/tools/", the path
        // "/srv/tools-old/deno" does not match. Cleaning the path first resolves "..", so
        // "/srv/tools/../x" is compared as "/srv/x".
        const QString root = QDir::cleanPath(m_base.toLocalFile()) + QLatin1Char('/');
        return QDir::cleanPath(url.toLocalFile()).startsWith(root);
    }
    return url.scheme() == QLatin1String("https") && url.host().compare(m_base.host(), Qt::CaseInsensitive) == 0;
}

// The later initialisers read m_options, since the parameter has been moved from. Members are set
// up in declaration order, so m_options must be declared before m_origin and m_retryPauses.
ManagedToolsManifest::ManagedToolsManifest(Options options)
    : m_options(std::move(options))
    , m_origin(m_options.baseUrl)
    , m_retryPauses(m_options.timers)
{
}

// A fetch pausing now resumes at once, sees this catalog gone and ends.
ManagedToolsManifest::~ManagedToolsManifest() { close(); }

// Ends a running retry pause and makes load refuse new fetches. A catalog still fresh in memory is
// served even afterwards, because load looks at that first.
void ManagedToolsManifest::close() { m_retryPauses.close(); }

namespace {
// Fills either oneDir or oneDirProblem. The problem is kept apart from the tools' own problems, so
// a bad one-dir entry neither fails parse nor brings in a backup copy.
void readOneDirEntry(const Json& element, const ToolsCatalogOrigin& origin, ManagedToolsParse& result)
{
    const QString fileName = QString::fromLatin1(oneDirFileName);
    // The order of the tests matters: each field is checked for presence and type before its value
    // is read, and the first failure stops the chain.
    const bool shaped = JsonLenient::nonEmptyText(element, "version") && element.contains("filename") &&
                        element["filename"] == oneDirFileName && element.contains("url") &&
                        element["url"].is_string() && element.contains("sha256_after_signing") &&
                        isDigest(element["sha256_after_signing"]) && element.contains("size") &&
                        element["size"].is_number_integer() &&
                        element["size"].get<qint64>() >= minimumBytes(BinaryType::ytDlp);
    const QUrl url = shaped ? QUrl(JsonLenient::textOr(element, "url"), QUrl::StrictMode) : QUrl();
    if (!shaped || !origin.allows(url) || !lastSegmentIs(url, fileName)) {
        result.oneDirProblem = QStringLiteral("Invalid managed %1 one-dir entry").arg(binaryId(BinaryType::ytDlp));
        return;
    }
    BinaryInfo info;
    info.type = BinaryType::ytDlp;
    info.version = JsonLenient::textOr(element, "version");
    info.url = url.toString();
    info.sha256AfterSigning = JsonLenient::textOr(element, "sha256_after_signing");
    info.size = element["size"].get<qint64>();
    info.isArchive = true;
    info.bundleExecutable = executableName(BinaryType::ytDlp);
    result.oneDir = info;
}
} // namespace

// Works on two levels. A document that is refused as JSON, has another schema or platform, or
// lacks the tools list throws; a fault in a single entry is recorded as that tool's problem while
// the others are still read. On return each tool has either an entry or a problem, never both.
ManagedToolsParse ManagedToolsManifest::parseEntries(const QByteArray& text, const ToolsCatalogOrigin& origin)
{
    Json document;
    try {
        document = parseBoundedJson(text);
    } catch (const JsonInputRefused& error) {
        throw FormatException(QString::fromUtf8(error.what()));
    }
    if (!document.is_object() || !document.contains("schema_version") || document["schema_version"] != 1
        || !document.contains("platform") || document["platform"] != ToolsCatalogOrigin::platform)
        throw FormatException(QStringLiteral("Unsupported managed tools manifest"));
    if (!document.contains("tools") || !document["tools"].is_array())
        throw FormatException(QStringLiteral("Managed tools list is missing"));

    ManagedToolsParse result;
    // True once a tool has an entry or a problem. The first element for a tool settles it: if that
    // one is invalid, a valid duplicate further down is ignored.
    auto decided = [&result](BinaryType type) {
        return result.entries.contains(type)
            || std::any_of(result.problems.begin(), result.problems.end(),
                           [type](const auto& problem) { return problem.first == type; });
    };
    for (const Json& element : document["tools"]) {
        // Elements without a usable id are skipped without a problem, as are ids of no known tool
        // further down.
        if (!element.is_object() || !element.contains("id") || !element["id"].is_string())
            continue;
        // Must be tested before the lookup by identifier, which does not know this id and would
        // skip the element.
        if (element["id"] == oneDirId) {
            if (!result.oneDir && !result.oneDirProblem)
                readOneDirEntry(element, origin, result);
            continue;
        }
        const auto type = binaryTypeFromId(JsonLenient::textOr(element, "id"));
        if (!type || decided(*type))
            continue;
        const CatalogFacts facts = catalogFacts(*type);
        const QString id = binaryId(*type);
        const QString fileName = QString::fromLatin1(facts.fileName);
        const bool entryValid =
            JsonLenient::nonEmptyText(element, "version") && element.contains("filename") &&
            element["filename"] == facts.fileName && element.contains("url") && element["url"].is_string() &&
            element.contains("sha256_after_signing") && isDigest(element["sha256_after_signing"]) &&
            element.contains("size") && element["size"].is_number_integer() &&
            element["size"].get<qint64>() >= minimumBytes(*type);
        if (!entryValid) {
            result.problems.emplace_back(*type, QStringLiteral("Invalid managed %1 entry").arg(id));
            continue;
        }
        const QUrl url(JsonLenient::textOr(element, "url"), QUrl::StrictMode);
        if (!origin.allows(url) || !lastSegmentIs(url, fileName)) {
            result.problems.emplace_back(*type, QStringLiteral("Invalid managed %1 URL").arg(id));
            continue;
        }
        BinaryInfo info;
        info.type = *type;
        info.version = JsonLenient::textOr(element, "version");
        info.url = url.toString();
        info.sha256AfterSigning = JsonLenient::textOr(element, "sha256_after_signing");
        info.size = element["size"].get<qint64>();
        info.isArchive = facts.isArchive;
        if (facts.archiveEntry)
            info.archiveEntry = QString::fromLatin1(facts.archiveEntry);
        result.entries.emplace(*type, info);
    }
    // Runs after all elements, so these problems follow those found in the document, in the order
    // of allBinaryTypes.
    for (BinaryType type : allBinaryTypes()) {
        if (!decided(type))
            result.problems.emplace_back(type, QStringLiteral("Managed %1 entry is missing").arg(binaryId(type)));
    }
    return result;
}

// The strict form of parseEntries: a single tool problem refuses the whole text, so a returned map
// holds every tool. restore depends on that. Only the first problem is told.
std::map<BinaryType, BinaryInfo> ManagedToolsManifest::parse(const QByteArray& text, const ToolsCatalogOrigin& origin)
{
    ManagedToolsParse parsed = parseEntries(text, origin);
    if (!parsed.problems.empty())
        throw FormatException(parsed.problems.front().second);
    return parsed.entries;
}

// Gives the one-dir build only from a live catalog and only when it matches the plain yt-dlp
// entry; otherwise the result is empty. A failure of load is passed on as an exception.
QCoro::Task<std::optional<BinaryInfo>> ManagedToolsManifest::resolveYtDlpOneDir()
{
    const Lifetime life(this);
    auto loading = m_load.run([this] { return load(); });
    co_await std::move(loading);
    // The object may have been destroyed during the wait, so this test must stand before any
    // member is read.
    if (!life)
        co_return std::nullopt;
    if (!m_liveCatalog || !m_oneDirEntry)
        co_return std::nullopt;
    const auto ytDlp = m_liveCatalog->find(BinaryType::ytDlp);
    // The yt-dlp entry may have been filled in from a backup copy with another version. With
    // "2025.02.01" here and "2025.01.15" there, the one-dir build is withheld.
    if (ytDlp == m_liveCatalog->end() || ytDlp->second.version != m_oneDirEntry->version)
        co_return std::nullopt;
    co_return std::optional<BinaryInfo>(*m_oneDirEntry);
}

QCoro::Task<BinaryInfo> ManagedToolsManifest::resolve(BinaryType type)
{
    const Lifetime life(this);
    auto loading = m_load.run([this] { return load(); });
    // Holds its own copy of the map, so a later change of the kept catalog does not affect the
    // lookup.
    const Entries catalog = co_await std::move(loading);
    if (!life)
        throw ToolStateError(QStringLiteral("The tools catalog was closed"));
    auto it = catalog.find(type);
    if (it != catalog.end())
        co_return BinaryInfo(it->second);
    // Prefers the reason recorded when the live catalog was adopted, so the caller learns whether
    // the entry was invalid, had a wrong URL or was missing.
    auto problem = m_unresolvedProblems.find(type);
    throw FormatException(problem != m_unresolvedProblems.end()
                              ? problem->second
                              : QStringLiteral("Managed %1 entry is missing").arg(binaryId(type)));
}

// True for each tool while a whole backup stands in for the live catalog, and otherwise just for
// those tools whose live entry was replaced from a copy.
bool ManagedToolsManifest::usesBackupFor(BinaryType type) const
{
    return (!m_liveCatalog && m_activeBackup) || m_backedUpTools.contains(type);
}

// Ends the current waiting time so that the next load fetches; it does not fetch itself. A call 59
// seconds after the last fetch began changes nothing, one at 60 seconds does. The live catalog is
// kept, so a failing refresh can still fall back to it.
void ManagedToolsManifest::tryLiveAgain()
{
    const Instant now = m_options.clock->now();
    if (m_lastFetchAttempt && secondsBetween(*m_lastFetchAttempt, now) < tryLiveAgainSeconds)
        return;
    m_refreshAfter.reset();
    if (!m_liveCatalog)
        m_activeBackup.reset();
}

// Checks in a fixed order: a fresh live catalog, then a recent backup, then whether the catalog is
// closed, and only then the network. Both kinds of failure, in the fetch and in the content, end
// in fallBack.
QCoro::Task<ManagedToolsManifest::Entries> ManagedToolsManifest::load()
{
    const Instant now = m_options.clock->now();
    if (m_liveCatalog && m_refreshAfter && now < *m_refreshAfter)
        co_return Entries(*m_liveCatalog);
    if (!m_liveCatalog && m_activeBackup && secondsBetween(m_activeBackup->readAt, now) < backupReuseSeconds)
        co_return Entries(m_activeBackup->entries);
    if (m_retryPauses.isClosed())
        throw ToolStateError(QStringLiteral("The tools catalog was closed"));

    const Lifetime life(this);
    // Recorded before the wait, so failed fetches count too. All waiting times derived from now
    // run from the start of the fetch, not from its end.
    m_lastFetchAttempt = now;
    const Caught<QByteArray> body = co_await caught(fetch());
    if (!life)
        co_return Entries();
    if (body.isFailure())
        co_return fallBack(body.exceptionOrNull(), now);
    // adopt throws before it changes any member, so fallBack still sees the state from before this
    // fetch.
    const Result<Entries> adopted = runCatchingSync([&] { return adopt(body.dataOrThrow(), now); });
    if (adopted.isFailure())
        co_return fallBack(adopted.exceptionOrNull(), now);
    co_return adopted.dataOrThrow();
}

// Takes in a fetched body, even one with gaps. Tools with a problem are filled from a backup copy
// where one can be read; the rest keep their problem text for resolve. Members are assigned only
// after the last check that can refuse the body.
ManagedToolsManifest::Entries ManagedToolsManifest::adopt(const QByteArray& body, Instant now)
{
    ManagedToolsParse parsed = parseEntries(body, m_origin);
    Entries working = parsed.entries;
    std::set<BinaryType> backedUp;
    std::map<BinaryType, QString> unresolved;
    std::optional<Backup> copy;
    if (!parsed.problems.empty()) {
        if (m_options.useBackups)
            copy = restore();
        for (const auto& [type, problem] : parsed.problems) {
            if (copy && copy->entries.contains(type)) {
                working.emplace(type, copy->entries.at(type));
                backedUp.insert(type);
            } else {
                unresolved.emplace(type, problem);
            }
        }
        // A body without a single valid entry of its own is refused, even when the backup could
        // fill every gap; fallBack then decides what to use.
        if (parsed.entries.empty())
            throw FormatException(parsed.problems.front().second);
        QStringList problems;
        for (const auto& problem : parsed.problems)
            problems << problem.second;
        QString line = QStringLiteral("[Setup] Tools manifest: ") + problems.join(QStringLiteral("; "));
        if (!backedUp.empty()) {
            QStringList ids;
            for (BinaryType type : backedUp)
                ids << binaryId(type);
            // copy holds a value here, because backedUp gets tools only from it.
            line += QStringLiteral("; ") + ids.join(QStringLiteral(", ")) + QStringLiteral(" from the ")
                + toString(copy->source) + QStringLiteral(" copy");
        }
        appLogger().warning(line);
    }
    m_liveCatalog = working;
    // Replaced even when empty, so a one-dir build that left the catalog is not offered any
    // longer.
    m_oneDirEntry = parsed.oneDir;
    if (parsed.oneDirProblem)
        appLogger().warning(QStringLiteral("[Setup] Tools manifest: ") + *parsed.oneDirProblem);
    m_backedUpTools = backedUp;
    m_unresolvedProblems = unresolved;
    m_activeBackup.reset();
    m_refreshAfter = now + std::chrono::seconds(cacheSeconds);
    // Only a complete body is saved, since restore refuses a copy with gaps; saving one would
    // overwrite a usable copy with an unusable one.
    if (m_options.useBackups && parsed.problems.empty())
        save(body);
    return *m_liveCatalog;
}

// Picks what to serve after a failure: the live catalog read before, else a backup copy, else the
// original exception is thrown on. The failure's type only changes the word in the log line.
ManagedToolsManifest::Entries ManagedToolsManifest::fallBack(std::exception_ptr failure, Instant now)
{
    bool invalid = false;
    try {
        std::rethrow_exception(failure);
    } catch (const FormatException&) {
        invalid = true;
    } catch (...) {
    }
    const QString detail = describeError(failure);
    const QString word = invalid ? QStringLiteral("invalid") : QStringLiteral("unreachable");
    if (m_liveCatalog) {
        m_refreshAfter = now + std::chrono::seconds(refreshRetrySeconds);
        appLogger().warning(
            QStringLiteral("[Setup] Tools manifest %1 on refresh (%2); keeping the catalog read before").arg(word, detail));
        return *m_liveCatalog;
    }
    std::optional<Backup> copy = m_options.useBackups ? restore() : std::nullopt;
    if (!copy)
        std::rethrow_exception(failure);
    // All texts go in through one arg call, so a "%3" inside the error text is not taken for a
    // placeholder.
    appLogger().warning(
        QStringLiteral("[Setup] Tools manifest %1 (%2); using the %3 copy").arg(word, detail, toString(copy->source)));
    // The copy carries the time it was read, from which load counts the 300 seconds of reuse.
    m_activeBackup = copy;
    return copy->entries;
}

// Makes up to three attempts. Attempt 0 is followed by a pause of 1 second, attempt 1 by one of 3
// seconds, and attempt 2 throws its failure.
QCoro::Task<QByteArray> ManagedToolsManifest::fetch()
{
    const Lifetime life(this);
    const std::vector<std::chrono::seconds> pauses{std::chrono::seconds(1), std::chrono::seconds(3)};
    for (size_t attempt = 0;; ++attempt) {
        const Caught<QByteArray> body = co_await caught(fetchOnce());
        if (body.isSuccess())
            co_return body.dataOrThrow();
        std::exception_ptr failure = body.exceptionOrNull();
        // Must be worked out before the status error is exchanged below, because the new type is
        // not one that is retried.
        const bool retried = errorIs<ToolHttpError>(failure) || errorIs<RetriedStatus>(failure);
        // A refused status is told as the state it leaves the catalog in.
        if (const std::optional<RetriedStatus> status = errorAs<RetriedStatus>(failure))
            failure = std::make_exception_ptr(ToolStateError(QString::fromUtf8(status->what())));
        if (!retried || attempt >= pauses.size() || !life)
            std::rethrow_exception(failure);
        auto pausing = m_retryPauses.wait(pauses[attempt]);
        const bool ranOut = co_await std::move(pausing);
        // A pause that was cut short, or an object that is gone, ends the fetch with the last
        // failure. The test of life comes before the loop touches a member again.
        if (!life || !ranOut)
            std::rethrow_exception(failure);
    }
}

namespace {
// A catalog prepared on this machine, read on a pool thread.
QCoro::Task<QByteArray> readLocalCatalog(QString path)
{
    // The path is captured by value because the read happens on another thread; a file that cannot
    // be opened comes back as an empty result and is turned into an exception after the wait.
    auto read = QtConcurrent::run([path]() -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    });
    const std::optional<QByteArray> body = co_await std::move(read);
    // Raised as a network error, so fetch retries it like a failed request. The "SocketException"
    // wording is one that BinaryUpdateErrorCodeX::classify sorts as networkOffline.
    if (!body)
        throw ToolHttpError(ToolHttpError::Kind::network, QStringLiteral("SocketException: cannot read ") + path);
    co_return QByteArray(*body);
}
} // namespace

QCoro::Task<QByteArray> ManagedToolsManifest::fetchOnce()
{
    const QUrl url = m_origin.manifestUrl();
    if (url.isLocalFile())
        co_return co_await readLocalCatalog(url.toLocalFile());
    m_options.http.applyProxy();
    QNetworkRequest request = m_options.http.request(url);
    request.setRawHeader("Accept", "application/json");
    std::unique_ptr<QNetworkReply> reply(m_options.http.network->get(request));
    QTimer limit;
    limit.setSingleShot(true);
    // Aborting makes the reply emit finished, which also ends the wait below.
    QObject::connect(&limit, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    limit.start(fetchLimit);
    // A reply that is already finished would not emit the signal again, and the wait would hang.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    // From here on only locals are used, so this coroutine needs no check that the catalog still
    // exists.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived, and the reply's network error is thrown instead.
    // Any status except 200 is a refusal, and its number decides whether fetch may try again.
    if (status.isValid()) {
        if (status.toInt() == 200)
            co_return reply->readAll();
        const QString message = QStringLiteral("Managed tools manifest returned HTTP %1").arg(status.toInt());
        if (isRetriedStatus(status.toInt()))
            throw RetriedStatus(message.toStdString());
        throw ToolStateError(message);
    }
    throw toolHttpErrorFor(reply->error(), reply->errorString());
}

std::optional<QString> ManagedToolsManifest::savedCopyPath() const
{
    if (!m_options.savedCopyFolder)
        return std::nullopt;
    return QDir(*m_options.savedCopyFolder).filePath(QLatin1String(savedCopyName));
}

// Reads both copies afresh on each call and picks one. A copy that is absent, damaged, incomplete
// or pointing outside the origin is treated as not there.
std::optional<ManagedToolsManifest::Backup> ManagedToolsManifest::restore() const
{
    auto strictly = [this](const QByteArray& text) -> std::optional<Entries> {
        try {
            return parse(text, m_origin);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    std::optional<Entries> saved;
    if (auto path = savedCopyPath()) {
        QFile file(*path);
        if (file.open(QIODevice::ReadOnly))
            saved = strictly(file.readAll());
    }
    std::optional<Entries> embedded = m_options.embeddedCopy ? strictly(*m_options.embeddedCopy) : std::nullopt;
    const Instant now = m_options.clock->now();
    if (saved && embedded) {
        // at cannot fail here, since a strictly parsed copy has every tool. Versions are compared
        // as text: "2025.02.01" is greater than "2025.01.15". On equal versions the saved copy is
        // taken.
        const bool embeddedNewer = embedded->at(BinaryType::ytDlp).version > saved->at(BinaryType::ytDlp).version;
        return embeddedNewer ? Backup{*embedded, ManagedToolsManifestSource::bundled, now}
                             : Backup{*saved, ManagedToolsManifestSource::saved, now};
    }
    if (saved)
        return Backup{*saved, ManagedToolsManifestSource::saved, now};
    if (embedded)
        return Backup{*embedded, ManagedToolsManifestSource::bundled, now};
    return std::nullopt;
}

// Stores the bytes as received, so restore later puts them through the same parsing and origin
// checks as a fetched body.
void ManagedToolsManifest::save(const QByteArray& text) const
{
    const auto path = savedCopyPath();
    if (!path)
        return;
    // The folder may not exist before the first save.
    QDir().mkpath(QFileInfo(*path).absolutePath());
    try {
        writeFileDurably(*path, text);
    } catch (const FileSystemException&) {
        // The next good fetch writes it again.
    }
}

} // namespace korvel
