/*
 * Puts the real inbox handler and its direct file, envelope and legacy routes on top of downloads
 * that record what they are given. CompanionHandoffs::hand() writes a request into a temporary
 * inbox, runs the handler on the matching link and returns the acknowledgement it left. The
 * vaults, the journal and the handler share one manual clock, the two vaults share one secret
 * store, and the journal shares its database with the envelope downloads. Tests set the switches
 * on the fakes before handing a request over, then read the recorded lists, the database or the
 * vault.
 */
#pragma once

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/utils/url/uri.h"
#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_envelope_downloads.h"
#include "features/browser/data/browser_intent_journal.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/browser/data/companion_inbox_routes.h"
#include "features/browser/data/direct_file_downloads.h"
#include "features/browser/data/direct_file_materializer.h"
#include "features/browser/data/envelope_inbox_route.h"
#include "features/browser/data/legacy_inbox_route.h"
#include "features/browser/inbox_folder_fixture.h"
#include "support/database_job.h"
#include "support/manual_clock.h"
#include "support/memory_secrets.h"
#include "support/task_wait.h"

#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace korvel::test {

using namespace korvel::browser;
using namespace Qt::Literals::StringLiterals;

// The default id for hand(), used as the stem of the file names in the inbox. It mixes upper and
// lower case, digits, a hyphen and an underscore.
inline const QString fileHandoff = u"File-0001_abc"_s;

// The downloads as a direct file meets them: rows kept in memory, the save
// folder a real one, so unique names are checked against real files.
class MemoryDirectDownloads final : public DirectFileDownloads {
public:
    QTemporaryDir saves;
    // A row's id is its position plus one, so rows are never erased; remove() blanks the URL
    // instead.
    QList<DirectFileRow> rows;
    // Holds only the ids whose start succeeded; a start refused through startFails is not listed.
    QList<qint64> started;
    QList<qint64> failed;
    bool autoStarts = true;
    bool startFails = false;
    // When set, saveFolderFor() throws it and creates no folder.
    std::optional<AppException> folderError;

    QCoro::Task<QString> saveFolderFor(QString platform, std::optional<DirectMediaType> mediaType) override {
        if (folderError)
            throw *folderError;
        // For platform "x" and no media type this gives <saves>/x/Browser Downloads; with a type,
        // the last part is the number of its enum value.
        const QString folder = saves.path() + u'/' + platform + u'/' +
                               (mediaType ? QString::number(int(*mediaType)) : u"Browser Downloads"_s);
        QDir().mkpath(folder);
        co_return folder;
    }
    QString titleFor(std::optional<DirectMediaType>, QString platform, QString title) const override {
        return title.isEmpty() ? platform + u" download"_s : title;
    }
    QCoro::Task<Result<qint64>> create(DirectFileRow row) override {
        rows << row;
        // The size after the append is the id, so the first row gets 1.
        co_return Result<qint64>::success(rows.size());
    }
    QCoro::Task<bool> remove(qint64 id) override {
        // The id must come from create(), since it is used as an index less one. With two rows,
        // removing id 1 leaves id 2 still at rows[1].
        rows[id - 1].url.clear();
        co_return true;
    }
    bool autoStart() const override { return autoStarts; }
    QCoro::Task<Result<std::monostate>> start(qint64 id) override {
        if (startFails)
            co_return Result<std::monostate>::failure(AppException::download(u"no slot"_s));
        started << id;
        co_return Result<std::monostate>::success({});
    }
    // Keeps the id and drops the exception, so tests can see that a download failed but not why.
    QCoro::Task<> fail(qint64 id, std::exception_ptr) override {
        failed << id;
        co_return;
    }

    // Rows not yet removed, recognised by a URL that is not empty, in the order they were created.
    QList<DirectFileRow> liveRows() const {
        QList<DirectFileRow> live;
        for (const DirectFileRow& row : rows)
            if (!row.url.isEmpty())
                live << row;
        return live;
    }
};

// The downloads as a V2 envelope meets them: a materialisation writes the
// intent's row into the real database unless told otherwise, and can be
// made to refuse, to throw, or to let something happen on its way.
class DatabaseEnvelopeDownloads final : public BrowserEnvelopeDownloads {
public:
    explicit DatabaseEnvelopeDownloads(std::shared_ptr<AppDatabase> database)
        : db(std::move(database)) {}

    std::shared_ptr<AppDatabase> db;
    QList<BrowserDownloadEnvelope> asked;
    // Filled in step with asked: the entry at an index belongs to the envelope at the same index.
    QList<BrowserSessionCredentials> credentials;
    // Returned as a failed result, unlike throws, which makes the task end in an exception. If
    // both are set, the exception wins.
    std::optional<AppException> refusal;
    bool writesRow = true;
    bool throws = false;
    // Runs inside the materialisation, before its outcome.
    std::function<void()> meanwhile;

    QCoro::Task<Result<std::monostate>> materialize(BrowserDownloadEnvelope envelope,
                                                    BrowserSessionCredentials given) override {
        asked << envelope;
        credentials << given;
        // Calling an empty std::function would throw, so it is tested first. The call is recorded
        // by now, but the row is not yet written.
        if (meanwhile)
            meanwhile();
        // The row goes in before the throw and the refusal, so a test can have a materialisation
        // that fails and still leaves its row. Clear writesRow for a failure without one.
        if (writesRow)
            addRow(envelope.intentId);
        if (throws)
            throw std::runtime_error("plan refused");
        if (refusal)
            co_return Result<std::monostate>::failure(*refusal);
        co_return Result<std::monostate>::success({});
    }
    // Only the intent id varies; it is what ties the row to a journal entry. Tests can call this
    // directly to put a row in without a materialisation.
    void addRow(const QString& intentId) const {
        runSql(*db,
               u"INSERT INTO downloads (url, filename, save_path, status, browser_intent_id) "
               "VALUES ('https://cdn.example.org/v/clip.mp4', 'clip.mp4', '/s', 'queued', ?1)"_s,
               {intentId});
    }
    // Counts the whole table, whatever the intent or status.
    qint64 rows() const { return runScalar(*db, u"SELECT count(*) FROM downloads"_s).toInt(); }
};

// The downloads as a flat request meets them: what they were handed.
class RecordingLegacyDownloads final : public LegacyInboxDownloads {
public:
    QList<LegacyInboxDownload> started;
    bool throws = false;

    QCoro::Task<> start(LegacyInboxDownload download) override {
        // Recorded before the throw, so an attempt that crashes is still listed.
        started << download;
        if (throws)
            throw std::runtime_error("extraction crashed");
        co_return;
    }
};

// Members are built in the order they are declared, and later ones use earlier ones, so the order
// matters: clock and secrets before the vaults, data before the database, the handler last. The
// InboxFolder base comes first, so the inbox exists by the time the handler gets its path.
struct CompanionHandoffs : InboxFolder {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<MemorySecrets> secrets = std::make_shared<MemorySecrets>();
    std::shared_ptr<BrowserDirectRequestVault> vault = std::make_shared<BrowserDirectRequestVault>(secrets, clock);
    std::shared_ptr<MemoryDirectDownloads> downloads = std::make_shared<MemoryDirectDownloads>();
    QTemporaryDir data;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(QDir(data.path()).filePath(u"korvel.db"_s));
    std::shared_ptr<BrowserIntentJournal> journal = std::make_shared<BrowserIntentJournal>(db, clock);
    std::shared_ptr<BrowserSessionCookieVault> cookies = std::make_shared<BrowserSessionCookieVault>(secrets, clock);
    std::shared_ptr<DatabaseEnvelopeDownloads> envelopes = std::make_shared<DatabaseEnvelopeDownloads>(db);
    std::shared_ptr<RecordingLegacyDownloads> legacy = std::make_shared<RecordingLegacyDownloads>();
    // The handler gets the support folder, not the inbox inside it. It shares its bracketed tag
    // with the direct file materializer.
    std::shared_ptr<DownloadInboxHandler> handler = std::make_shared<DownloadInboxHandler>(
        support.path(), u"[korvel-dl]"_s, 7, clock,
        std::make_shared<CompanionInboxRoutes>(
            std::make_shared<DirectFileMaterializer>(downloads, vault, clock, u"[korvel-dl]"_s),
            std::make_shared<EnvelopeInboxRoute>(journal, cookies, envelopes),
            std::make_shared<LegacyInboxRoute>(legacy)));

    // For id "a" the request is a.json, the claim a.claimed and the answer a.ack.json. A claim
    // still there afterwards is reported in place of the answer, and an empty result means no
    // acknowledgement could be read.
    QByteArray hand(const QByteArray& request, const QString& id = fileHandoff) {
        if (!write(id + u".json"_s, request))
            return "unwritten";
        // Waits for the handler to finish, so the files looked at next are in their final state.
        waitTask(handler->handle(Uri::parse(u"korvel://download?id="_s + id)));
        return has(id + u".claimed"_s) ? QByteArray("claim left") : bytesOf(id + u".ack.json"_s);
    }
    QString journalColumn(const QString& name, const QString& intentId) const {
        // A column name cannot be bound as a parameter, so it is placed in the text at %1, while
        // the intent id is bound to ?1.
        return runScalar(*db, u"SELECT %1 FROM browser_intent_journal_entries WHERE intent_id = ?1"_s.arg(name),
                         {intentId})
            .toText();
    }
    std::optional<BrowserDirectRequestContext> contextOf(qint64 id, const QString& url) {
        return waitTask(vault->read(id, url));
    }
};


} // namespace korvel::test
