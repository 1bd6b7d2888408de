#pragma once

#include "core/binaries/binary_info.h"
#include "core/binaries/single_flight.h"
#include "core/binaries/tool_errors.h"
#include "core/binaries/tools_http.h"
#include "core/platform/clock.h"
#include "core/platform/interruptible_delays.h"

#include <QUrl>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace korvel {

// The lenient reading of a catalog: valid entries, and a problem for every
// tool that has none (in recording order).
struct ManagedToolsParse {
    std::map<BinaryType, BinaryInfo> entries;
    std::vector<std::pair<BinaryType, QString>> problems;
    std::optional<BinaryInfo> oneDir;
    std::optional<QString> oneDirProblem;
};

enum class ManagedToolsManifestSource { saved, bundled };
QString toString(ManagedToolsManifestSource source);

// Where the catalog and the tool files come from. The base is an https
// server, or a file: folder for a catalog prepared on this machine.
class ToolsCatalogOrigin final {
public:
    static constexpr const char* platform = "linux-x64";
    static QString defaultBaseUrl();

    explicit ToolsCatalogOrigin(QUrl baseUrl);
    QUrl manifestUrl() const;
    // A tool URL must have the base's scheme and host (for a folder: lie inside it).
    bool allows(const QUrl& url) const;
    const QUrl& baseUrl() const { return m_base; }

private:
    QUrl m_base;
};

// The managed tools catalog with its saved and embedded fallback copies.
// Always held by a shared_ptr: its coroutines guard their lifetime with it.
class ManagedToolsManifest final : public std::enable_shared_from_this<ManagedToolsManifest> {
public:
    struct Options {
        ToolsHttp http;
        QUrl baseUrl;
        bool useBackups = true;
        // The tools folder that holds the saved copy; none: no saved copy.
        std::optional<QString> savedCopyFolder;
        // The catalog compiled into the application; none in builds without one.
        std::optional<QByteArray> embeddedCopy;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
    };

    static constexpr const char* savedCopyName = "linux-tools-manifest.json";

    explicit ManagedToolsManifest(Options options);
    ~ManagedToolsManifest();
    ManagedToolsManifest(const ManagedToolsManifest&) = delete;
    ManagedToolsManifest& operator=(const ManagedToolsManifest&) = delete;

    // Strict and lenient parses of a catalog text for an origin.
    static std::map<BinaryType, BinaryInfo> parse(const QByteArray& text, const ToolsCatalogOrigin& origin);
    static ManagedToolsParse parseEntries(const QByteArray& text, const ToolsCatalogOrigin& origin);

    QCoro::Task<BinaryInfo> resolve(BinaryType type);
    // The one-dir yt-dlp build of the live catalog when it matches the
    // catalog's yt-dlp version; none otherwise.
    QCoro::Task<std::optional<BinaryInfo>> resolveYtDlpOneDir();
    bool usesBackupFor(BinaryType type) const;
    void tryLiveAgain();
    // Asks the server nothing more: a fetch pausing before its next attempt
    // ends at once with the failure it met, and a later read that would
    // fetch fails. What was read before is still served.
    void close();

    bool hasLiveCatalog() const { return m_liveCatalog.has_value(); }
    bool hasActiveBackup() const { return m_activeBackup.has_value(); }
    const ToolsCatalogOrigin& origin() const { return m_origin; }

private:
    using Entries = std::map<BinaryType, BinaryInfo>;
    struct Backup {
        Entries entries;
        ManagedToolsManifestSource source;
        Instant readAt;
    };

    QCoro::Task<Entries> load();
    Entries adopt(const QByteArray& body, Instant now);
    Entries fallBack(std::exception_ptr failure, Instant now);
    QCoro::Task<QByteArray> fetch();
    QCoro::Task<QByteArray> fetchOnce();
    std::optional<Backup> restore() const;
    void save(const QByteArray& text) const;
    std::optional<QString> savedCopyPath() const;

    Options m_options;
    ToolsCatalogOrigin m_origin;
    std::optional<Entries> m_liveCatalog;
    std::optional<Backup> m_activeBackup;
    std::optional<Instant> m_refreshAfter;
    std::optional<Instant> m_lastFetchAttempt;
    std::set<BinaryType> m_backedUpTools;
    std::map<BinaryType, QString> m_unresolvedProblems;
    std::optional<BinaryInfo> m_oneDirEntry;
    SingleFlight<Entries> m_load;
    InterruptibleDelays m_retryPauses;
};

} // namespace korvel
