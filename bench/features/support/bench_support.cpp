// The support screen's work a person waits on: grouping the failed downloads
// of a large list, a ticket chat's reload that brings nothing new, the
// report that goes with a mail, the messages panel's timeline, the stored
// state written on every change, a diagnosis among many recurring failures
// and one keystroke of the FAQ search.

#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/failed_download_rows.h"
#include "features/support/domain/failure_groups.h"
#include "features/support/domain/support_local_state.h"
#include "features/support/domain/support_report.h"
#include "features/support/domain/messages_panel.h"
#include "features/support/domain/messages_panel_sources.h"
#include "features/support/domain/support_local_store.h"
#include "features/support/presentation/messages_panel_model.h"
#include "features/support/presentation/support_faq_model.h"
#include "features/support/presentation/ticket_messages_model.h"
#include "core/network/state_cell.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"

#include <QSignalSpy>
#include <benchmark/benchmark.h>

using namespace korvel;

namespace {

// 100,000 downloads, 5,000 of them failed in groups of five attempts, ten downloading.
QList<DownloadEntity> largeList()
{
    // Built once per benchmark that needs it, before the timed loop. A row's index is also its id,
    // so a row found by position can be named by that same number in a set of changed ids.
    QList<DownloadEntity> downloads;
    downloads.reserve(100'000);
    for (int at = 0; at < 100'000; ++at) {
        DownloadEntity download;
        download.id = at;
        download.platform = QStringLiteral("youtube");
        // Every twentieth row is a failed one, and dividing its index by 100 gives five failures
        // in a row the same title: 0, 20, 40, 60 and 80 all become "Video 0", 100 to 180 become
        // "Video 1". The 5,000 failures so share 1,000 titles.
        download.title = QStringLiteral("Video %1").arg(at % 20 == 0 ? at / 100 : at);
        // The downloading rows are 1, 10,001 and so on up to 90,001. As 10,000 is a multiple of
        // 20, these indexes leave a remainder of 1 and never meet a failed row.
        // BM_FailedRowsOverProgressTicks works out the same indexes for itself, so a change of
        // this pattern must be made there too.
        download.status = at % 20 == 0 ? DownloadStatus::failed
                          : at % 10'000 == 1 ? DownloadStatus::downloading : DownloadStatus::completed;
        // Completed and downloading rows carry the error text as well, so the status alone tells a
        // failure from the rest.
        download.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::serverError, QStringLiteral("HTTP 503"));
        download.updatedAt = Instant(std::chrono::seconds(1'700'000'000 + at));
        downloads.append(download);
    }
    return downloads;
}

void BM_FailureGroups(benchmark::State& state)
{
    const QList<DownloadEntity> downloads = largeList();
    qsizetype groups = 0;
    for (auto _ : state) {
        groups = recentFailureGroups(downloads, {}).size();
        benchmark::DoNotOptimize(groups);
    }
    // The size found by the last pass, to be held against the 1,000 titles that the failed rows
    // share.
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_FailureGroups)->Unit(benchmark::kMillisecond);

// One progress tick of a downloading row in that list, as the support
// screen's failed rows read it: each tick that changes them is a recompute
// of the groups.
void BM_FailedRowsOverProgressTicks(benchmark::State& state)
{
    DownloadRecords list(largeList());
    FailedDownloadRows rows;
    // This untimed first read takes in the whole list at revision 1. The loop then times only the
    // reads that follow it, each told of a single changed id.
    rows.read(list, 1, {});
    quint64 revision = 1;
    int recomputes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Picks one of the ten downloading rows from the revision's last digit: 1 gives row
        // 10,001, 9 gives 90,001 and 10 gives row 1. The revision is raised only later, in the
        // read itself, so this uses the previous one.
        const qsizetype at = qsizetype(revision % 10) * 10'000 + 1;
        DownloadEntity ticked = list[at];
        ticked.downloadedBytes += 65'536;
        list.replace(at, std::move(ticked));
        // The id comes from the list because the local copy has been moved from by now.
        const QSet<qint64> changed{list[at].id};
        state.ResumeTiming();
        // The revision must go up with each read, since the list has changed since the last one. A
        // true result is counted as a recompute.
        if (rows.read(list, ++revision, changed))
            ++recomputes;
    }
    state.counters["recomputes"] = double(recomputes);
    state.counters["failed"] = double(rows.failed().size());
}
// With 1,000 iterations each of the ten rows ticks 100 times. A fixed count also keeps the run
// short: left to itself, the library would choose the count by the timed part and repeat the
// untimed copying and replacing just as often.
BENCHMARK(BM_FailedRowsOverProgressTicks)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// A timed reload of a ticket of 500 messages that changed nothing: the rows a view would redraw.
void BM_ChatReloadUnchanged(benchmark::State& state)
{
    QList<TicketChatLine> lines;
    for (int at = 0; at < 500; ++at)
        lines.append({QStringLiteral("m%1").arg(at), false, at % 2 == 0, QStringLiteral("You · Jan 3, 2027 5:36 PM"),
                      QStringLiteral("Message %1 of the conversation").arg(at)});
    TicketMessagesModel model(nullptr);
    // The first fill happens before the spies are attached, so its own signals are not counted as
    // changes of a reload.
    model.apply(lines);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    for (auto _ : state)
        model.apply(lines);
    // A sum of signals over all iterations, not a figure per reload. Zero means that no reload
    // announced a change to a view.
    state.counters["model_changes"] = double(inserted.size() + removed.size() + changed.size() + reset.size());
}
BENCHMARK(BM_ChatReloadUnchanged)->Unit(benchmark::kMicrosecond);

// The report of a full installation with its eight newest failures.
void BM_ReportText(benchmark::State& state)
{
    SupportReport report;
    report.appVersion = QStringLiteral("2.4.1");
    report.operatingSystem = QStringLiteral("linux Debian GNU/Linux 12 (bookworm) (kernel 6.1.0)");
    report.language = QStringLiteral("en_US");
    report.engine = QStringLiteral("auto");
    report.tools = {{QStringLiteral("yt-dlp"), QStringLiteral("2025.01.01")}, {QStringLiteral("ffmpeg"), QStringLiteral("6.0")},
                    {QStringLiteral("deno"), QStringLiteral("MISSING")}};
    for (int at = 0; at < 8; ++at)
        report.recentFailures.append(QStringLiteral("youtube · serverError · HTTP 503 from the server %1").arg(at));
    for (auto _ : state)
        benchmark::DoNotOptimize(report.toPlainText());
}
BENCHMARK(BM_ReportText)->Unit(benchmark::kMicrosecond);

// The conversation and the lines as they stand; nothing is stored.
class StandingLocal final : public SupportLocalStore {
public:
    explicit StandingLocal(SupportLocalState state) : SupportLocalStore(std::move(state)) {}
    // This and the overrides below finish at once and leave the state alone, so the lines given to
    // the constructor stand for the whole run.
    QCoro::Task<> addLine(LocalLineKind, QMap<QString, QString>, std::optional<Instant>, QString) override { co_return; }
    QCoro::Task<> setFlag(TellMeFlag) override { co_return; }
    QCoro::Task<> markMineDifferent(QString) override { co_return; }
    QCoro::Task<> markHasConversation() override { co_return; }
    QCoro::Task<> recordFailure(FailureFacts) override { co_return; }
};

// Gives fixed answers to everything but the conversation, which is the one thing that changes
// during the timeline benchmark.
class StandingSources final : public MessagesPanelSources {
public:
    // Open to the caller so that a first conversation can be set without a signal; later values go
    // through publish.
    ConversationState threads;
    int unread() const override { return 0; }
    bool enabled() const override { return true; }
    bool hasConversation() const override { return true; }
    bool incidentListed(const QString&) const override { return false; }
    QList<SupportWindowDto> supportHours() const override { return {}; }
    const ConversationState& conversation() const override { return threads; }
    void markRead() override {}
    void refresh() override {}
    void reloadConversation() override {}
    QCoro::Task<QList<MyIdeaDto>> myIdeas() override { co_return {}; }
    QCoro::Task<bool> deleteAtDesk() override { co_return false; }
    QCoro::Task<> forgetConversation() override { co_return; }
    bool updateAvailable() const override { return false; }
    void showUpdate() override {}
    QString siteLabel(const QString& site) const override { return site; }
    void publish(ConversationState next)
    {
        // The new value must be in place before the signal, because conversation() hands out a
        // reference to this member and a receiver may read it while the signal is being sent.
        // Directly connected receivers run inside the emit, so timing this call times their work
        // too.
        threads = std::move(next);
        Q_EMIT conversationChanged();
    }
};

// Stays in the default state it starts with: every action is empty, so nothing but the sources can
// set off work in the model.
class ClosedPanel final : public MessagesPanel {
public:
    ClosedPanel() : MessagesPanel(MessagesPanelState{}) {}
    void open() override {}
    void openWithCard(DeviceCardDto, QString) override {}
    void close() override {}
    void setKind(const QString&) override {}
    void setMineDifferent(bool) override {}
    void removeCard() override {}
    void sent() override {}
};

// 50 threads of 200 messages and 200 lines of this device: the timeline
// built afresh from a new value of the conversation that adds one answer.
void BM_MessagesTimeline(benchmark::State& state)
{
    const Instant start(std::chrono::seconds(1'765'000'000));
    QList<ConversationThreadDto> threads;
    for (int t = 0; t < 50; ++t) {
        ConversationThreadDto thread;
        thread.id = QStringLiteral("c%1").arg(t);
        for (int m = 0; m < 200; ++m) {
            ConversationMessageDto message;
            message.id = QStringLiteral("c%1-m%2").arg(t).arg(m);
            message.author = m % 2 ? QStringLiteral("team") : QStringLiteral("you");
            message.content = QStringLiteral("Message %1 of thread %2").arg(m).arg(t);
            // Each thread takes 200 minutes of its own: thread 0 has minutes 0 to 199, thread 1
            // has 200 to 399, and the last message falls on minute 9,999.
            message.createdAt = toUtcDateTime(start + std::chrono::minutes(t * 200 + m));
            thread.messages.append(message);
        }
        threads.append(thread);
    }
    SupportLocalState local;
    for (int l = 0; l < 200; ++l)
        local.lines.append({QStringLiteral("l%1").arg(l), LocalLineKind::fixReady, start + std::chrono::minutes(l * 50), {}});
    auto sources = std::make_shared<StandingSources>();
    // Set before the panel model is made, so the 10,000 messages are there from the start and the
    // first publish adds just one.
    sources->threads = {false, threads, std::nullopt};
    MessagesPanelModel panel(std::make_shared<ClosedPanel>(), std::make_shared<StandingLocal>(local),
                             [](const LocalLine&) { return std::optional<QString>(QStringLiteral("Fix available")); }, sources);
    // Attached after the model is built, so the counts begin with the published changes.
    QSignalSpy reset(panel.lines(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(panel.lines(), &QAbstractItemModel::rowsInserted);
    int answers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ConversationMessageDto answer;
        answer.id = QStringLiteral("answer%1").arg(++answers);
        answer.author = QStringLiteral("team");
        // 1,000 hours are 60,000 minutes, well past the last message at minute 9,999, and each
        // answer is a second later than the one before. A new answer is therefore always the
        // newest entry.
        answer.createdAt = toUtcDateTime(start + std::chrono::hours(1000) + std::chrono::seconds(answers));
        threads.last().messages.append(answer);
        // The state holds the whole conversation, with the answers of earlier iterations still in
        // it, so the timeline grows by one message each time. The copying is done while the clock
        // is stopped.
        ConversationState next{false, threads, std::nullopt};
        state.ResumeTiming();
        sources->publish(std::move(next));
    }
    state.counters["rows"] = double(panel.lines()->rowCount());
    state.counters["resets"] = double(reset.size());
    // Counts signals, not rows: one signal that covers several rows counts once.
    state.counters["inserts_per_change"] = double(inserted.size()) / double(answers);
}
BENCHMARK(BM_MessagesTimeline)->Unit(benchmark::kMillisecond);

// The stored value at its caps, every record filled.
SupportLocalState fullState()
{
    // All times below step up by a minute from this fixed start, so the same state comes out on
    // every run.
    const Instant start(std::chrono::seconds(1'765'000'000));
    SupportLocalState state;
    for (int at = 0; at < SupportLocalState::maxFacts; ++at) {
        FailureFacts facts;
        facts.id = QString::number(1000 + at);
        facts.site = QStringLiteral("youtube");
        facts.code = QStringLiteral("serverError");
        facts.at = start + std::chrono::minutes(at);
        facts.phase = QStringLiteral("download");
        facts.engine = QStringLiteral("yt-dlp 2025.01.01");
        facts.proxy = at % 2 == 0;
        state.putFailure(facts);
    }
    // The incident ids follow the same numbering as the seen incidents further down, and the ids
    // marked as different below start from 1000 like those of the failures, so the records refer
    // to one another.
    for (int at = 0; at < SupportLocalState::maxFlags; ++at)
        state.putFlag({QStringLiteral("site%1").arg(at), QStringLiteral("serverError"), start + std::chrono::minutes(at),
                       QStringLiteral("incident-%1").arg(at), std::nullopt, std::nullopt, std::nullopt});
    for (int at = 0; at < SupportLocalState::maxLines; ++at)
        state.lines.append({QStringLiteral("line-%1").arg(at), LocalLineKind::fixReady, start + std::chrono::minutes(at),
                            {{QStringLiteral("site"), QStringLiteral("youtube")}, {QStringLiteral("version"), QStringLiteral("2.4.1")}}});
    for (int at = 0; at < SupportLocalState::maxSeen; ++at)
        state.putSeen({QStringLiteral("incident-%1").arg(at), at, QStringLiteral("The site changed its player"),
                       QStringLiteral("Update the engine"), false, start + std::chrono::minutes(at)});
    for (int at = 0; at < SupportLocalState::maxMineDifferent; ++at)
        state.markDifferent(QString::number(1000 + at));
    state.hasConversation = true;
    // The lines were appended straight to the list, so the result goes through the caps once more
    // before it is handed out.
    return state.capped();
}

// What every change of the state writes: the capped value as JSON text.
void BM_StateToText(benchmark::State& state)
{
    const SupportLocalState full = fullState();
    size_t characters = 0;
    for (auto _ : state) {
        // The value is already capped, but capping is part of each write, so its cost is timed
        // together with that of the text.
        characters = size_t(full.capped().toJsonText().size());
        benchmark::DoNotOptimize(characters);
    }
    state.counters["characters"] = double(characters);
}
BENCHMARK(BM_StateToText)->Unit(benchmark::kMicrosecond);

// The yardstick of the bound: parsing and writing the same text with the JSON library alone.
void BM_StateTextParseAndDump(benchmark::State& state)
{
    // The text is made once, outside the loop, from the same state that BM_StateToText writes,
    // which lets the two timings be compared.
    const std::string text = fullState().toJsonText().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(Json::parse(text).dump().size());
}
BENCHMARK(BM_StateTextParseAndDump)->Unit(benchmark::kMicrosecond);

// A failed download's diagnosis among 1,000 recurring failures, each a code on a site seen three times.
void BM_DiagnoseAmongPatterns(benchmark::State& state)
{
    auto clock = std::make_shared<test::ManualClock>(Instant(std::chrono::seconds(1'765'000'000)));
    // Serves as the number of codes to go round, which keeps the `unknown` code itself out of the
    // incidents.
    const int codes = int(DownloadErrorCode::unknown);
    QList<ErrorIncident> incidents;
    // The remainder chooses the code and the quotient the site, so a new site starts once all
    // codes are used and no pair comes up twice. With three sightings each, that makes 3,000
    // incidents.
    for (int pattern = 0; pattern < 1000; ++pattern)
        for (int seen = 0; seen < 3; ++seen)
            incidents.append({QStringLiteral("site%1").arg(pattern / codes), DownloadErrorCode(pattern % codes), std::nullopt,
                              std::nullopt, clock->now() - std::chrono::hours(seen + pattern % 20), false});
    // The incidents are read from JSON here, before the loop, so the timing covers the diagnosis
    // alone.
    const ErrorDiagnostics diagnostics(errorIncidentsToJson(incidents), clock);
    DownloadEntity download;
    download.platform = QStringLiteral("site30");
    download.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::serverError, QStringLiteral("HTTP 503"));
    for (auto _ : state)
        benchmark::DoNotOptimize(diagnostics.diagnose(download).actions.size());
    state.counters["patterns"] = double(diagnostics.patterns().size());
}
BENCHMARK(BM_DiagnoseAmongPatterns)->Unit(benchmark::kMicrosecond);

// One keystroke in the FAQ search over the English texts, alternating two
// queries: the new query and everything the section reads again for it.
void BM_FaqKeystroke(benchmark::State& state)
{
    // Made before the model and, as locals are destroyed in reverse order, still there when the
    // model goes.
    test::EnglishTranslations english;
    SupportFaqModel faq(std::make_shared<StateCell<QString>>(QString()));
    const QString queries[] = {QStringLiteral("cooki"), QStringLiteral("cookie")};
    int at = 0;
    qsizetype rows = 0;
    for (auto _ : state) {
        // The index is raised first, so "cookie" comes first and "cooki" next. No call repeats the
        // query before it, which a model could answer without searching.
        faq.setQuery(queries[++at % 2]);
        rows = faq.rows().size();
        benchmark::DoNotOptimize(faq.headerText());
        benchmark::DoNotOptimize(faq.noMatchText());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FaqKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
