/*
 * Tests the coordinator that classifies an input, gives it to the first adapter that supports it
 * and turns the answer into an outcome, along with the plan that picks a playlist page from an
 * anchor. A scripted adapter records its requests as held probes and either answers at once or
 * waits for the test. With a waiting adapter the order matters: start the probe, answer it through
 * the adapter's list, and only then wait for the task. Probes of one coordinator affect one
 * another, since a newer one makes the older stale.
 */
#include "core/errors/app_exception.h"
#include "features/source_browse/domain/anchored_playlist_load_plan.h"
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcorosignal.h>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One probe an adapter holds until the test answers it.
class HeldProbe final : public QObject {
    Q_OBJECT
public:
    // The request as the adapter received it, so tests can check the page, cursor, hint and proxy
    // the coordinator passed on.
    SourceBrowseRequest request;
    std::optional<Result<SourceBrowseResult>> answer;
    bool throws = false;

    void answerWith(Result<SourceBrowseResult> result) {
        // Stored before the signal, because the waiting coroutine can resume inside the emit and
        // reads the answer right then.
        answer = std::move(result);
        Q_EMIT answered();
    }
    void fail() {
        // Set before the signal for the same reason; the resumed probe then throws and doesn't
        // look at the answer.
        throws = true;
        Q_EMIT answered();
    }
Q_SIGNALS:
    void answered();
};

// Supports hints of one input kind; answers at once, or holds each probe
// for the test to answer.
class ScriptedAdapter final : public SourceBrowseAdapter {
public:
    // Without holds the adapter answers at once, which suits tests that look only at routing or at
    // the request.
    ScriptedAdapter(QString name, std::function<bool(const SourceInputHint&)> accepts, bool holds = false)
        : m_name(std::move(name))
        , m_accepts(std::move(accepts))
        , m_holds(holds) {}

    // The decision is wholly the given function's, so a test can also use it to notice that the
    // adapter was consulted.
    bool supports(const SourceInputHint& hint) const override { return m_accepts(hint); }

    // Takes the request by value, so the coroutine owns it while suspended.
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override {
        auto held = std::make_shared<HeldProbe>();
        held->request = request;
        // Added before the answer or the wait, so a test can find the probe as soon as it has
        // started.
        probes.append(held);
        if (!m_holds) {
            SourceBrowseResult result;
            // The title is the adapter's name, which lets a test read from the result which
            // adapter answered.
            result.title = m_name;
            result.sourceUrl = request.hint.rawInput;
            co_return Result<SourceBrowseResult>::success(result);
        }
        // Waits for the signal, which isn't remembered: a test may answer only after the probe has
        // started. The shared pointer in this coroutine keeps the sender alive meanwhile.
        co_await qCoro(held.get(), &HeldProbe::answered);
        if (held->throws)
            throw std::runtime_error("adapter crashed");
        // Reached only through answerWith, since fail leads to the throw above, so the answer is
        // set here.
        co_return *held->answer;
    }

    // In the order of the calls. Answered probes stay in the list, so a test takes the newest with
    // last().
    QList<std::shared_ptr<HeldProbe>> probes;

private:
    QString m_name;
    std::function<bool(const SourceInputHint&)> m_accepts;
    bool m_holds;
};

SourceInputHint classifiedInput(const QString& input) {
    return UrlClassifierService().classifySource(input);
}

SourceBrowseResult titledResult(const QString& title) {
    SourceBrowseResult result;
    result.title = title;
    return result;
}

std::shared_ptr<ScriptedAdapter> heldAdapterFor(SourceInputKind kind) {
    // Accepts a single input kind, and the closing true makes it hold its probes.
    return std::make_shared<ScriptedAdapter>(
        u"held"_s, [kind](const SourceInputHint& hint) { return hint.inputKind == kind; }, true);
}

// Sets the hint by hand, so the reconciliation rows don't depend on the classifier. The id is the
// one the loaded lists contain or lack.
SourceInputHint anchoredHint(std::optional<int> index) {
    SourceInputHint hint;
    hint.inputKind = SourceInputKind::collection;
    hint.platform = VideoPlatform::youtube;
    hint.anchor = SourceAnchor{u"anchorVid01"_s, index};
    return hint;
}

QString outcomeMessage(const std::exception_ptr& error) {
    // Keys are given back untranslated, so the compared text doesn't depend on a language.
    return AppExceptionX::readableMessage(error, [](const QString& key) { return key; });
}

const QString kAnchoredPlaylist = u"https://www.youtube.com/playlist?list=PLabcdefghijk"_s;

} // namespace

class SourceProbeCoordinatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inputNoAdapterTakesIsUnsupported_data() {
        QTest::addColumn<QString>("input");
        // Spaces alone are classified as empty input.
        QTest::newRow("empty") << u"  "_s;
        QTest::newRow("two urls") << u"https://a.example.com/v/1\nhttps://b.example.com/v/2"_s;
    }
    void inputNoAdapterTakesIsUnsupported() {
        QFETCH(QString, input);
        // Shows that the refusal comes from asking the adapter and not from a shortcut taken
        // before it.
        bool asked = false;
        auto greedy = std::make_shared<ScriptedAdapter>(u"greedy"_s, [&asked](const SourceInputHint& hint) {
            asked = true;
            return hint.inputKind != SourceInputKind::empty &&
                   hint.inputKind != SourceInputKind::multipleUrls;
        });
        SourceProbeCoordinatorFactory factory(classifiedInput, {greedy});
        const auto coordinator = factory.create();
        // Invalidating with nothing running must leave the next probe unaffected: it still ends as
        // unsupported and not as stale.
        coordinator->invalidate();
        const SourceProbeOutcome outcome = waitTask(coordinator->probe(input));
        QCOMPARE(toString(outcome.state), toString(SourceProbeState::unsupported));
        QCOMPARE(outcome.hint, classifiedInput(input));
        QVERIFY(asked);
        QVERIFY(greedy->probes.isEmpty());
        // The factory's own check has to agree with the outcome of the probe.
        QVERIFY(!factory.supportsHint(classifiedInput(input)));
    }

    // The first supporting adapter in list order takes the hint.
    void routesToTheFirstSupportingAdapter() {
        const auto never =
            std::make_shared<ScriptedAdapter>(u"never"_s, [](const SourceInputHint&) { return false; });
        const auto first = std::make_shared<ScriptedAdapter>(u"first"_s, [](const SourceInputHint& hint) {
            return hint.inputKind == SourceInputKind::channel;
        });
        const auto second =
            std::make_shared<ScriptedAdapter>(u"second"_s, [](const SourceInputHint&) { return true; });
        // The order is the point: second accepts everything, so a channel goes to first only
        // because first is listed before it. A search passes both never and first.
        SourceProbeCoordinatorFactory factory(classifiedInput, {never, first, second});
        const auto coordinator = factory.create();
        const SourceProbeOutcome channel = waitTask(coordinator->probe(u"https://www.youtube.com/@name"_s));
        QCOMPARE(toString(channel.state), toString(SourceProbeState::resolved));
        QCOMPARE(channel.result->title, u"first"_s);
        const SourceProbeOutcome search = waitTask(coordinator->probe(u"cats and dogs"_s));
        QCOMPARE(search.result->title, u"second"_s);
        // A probe started without options asks for page 1 with 20 entries.
        QCOMPARE(second->probes.first()->request.pageSize, 20);
        QCOMPARE(second->probes.first()->request.pageNumber, 1);
    }

    // Only the probe started last can resolve, whichever adapter call ends first.
    void aSupersededProbeIsStale_data() {
        QTest::addColumn<bool>("firstEndsFirst");
        QTest::newRow("first ends first") << true;
        QTest::newRow("second ends first") << false;
    }
    void aSupersededProbeIsStale() {
        QFETCH(bool, firstEndsFirst);
        const auto adapter = heldAdapterFor(SourceInputKind::search);
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter});
        const auto coordinator = factory.create();
        // The task runs as soon as it is made, up to the adapter's wait, so both probes are under
        // way before either is answered.
        auto first = coordinator->probe(u"first words"_s);
        auto second = coordinator->probe(u"second words"_s);
        // The older probe isn't cancelled: both calls reached the adapter, and only the outcome is
        // affected.
        QCOMPARE(adapter->probes.size(), 2);
        if (firstEndsFirst) {
            adapter->probes.at(0)->answerWith(Result<SourceBrowseResult>::success(titledResult(u"one"_s)));
            adapter->probes.at(1)->answerWith(Result<SourceBrowseResult>::success(titledResult(u"two"_s)));
        } else {
            adapter->probes.at(1)->answerWith(Result<SourceBrowseResult>::success(titledResult(u"two"_s)));
            // A late crash of the older probe has to end as stale too, not as failed.
            adapter->probes.at(0)->fail();
        }
        const SourceProbeOutcome stale = waitTask(std::move(first));
        const SourceProbeOutcome latest = waitTask(std::move(second));
        QCOMPARE(toString(stale.state), toString(SourceProbeState::stale));
        QCOMPARE(stale.result, std::nullopt);
        // A stale outcome has no result but still names the input it was started for, not that of
        // the newer probe.
        QCOMPARE(stale.hint.searchText, std::optional<QString>(u"first words"_s));
        QCOMPARE(toString(latest.state), toString(SourceProbeState::resolved));
        QCOMPARE(latest.result->title, u"two"_s);
    }

    void invalidateMakesARunningProbeStale() {
        const auto adapter = heldAdapterFor(SourceInputKind::search);
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter});
        const auto coordinator = factory.create();
        auto running = coordinator->probe(u"words"_s);
        // No newer probe is started here; invalidating is enough on its own, and the successful
        // answer that follows is dropped.
        coordinator->invalidate();
        adapter->probes.first()->answerWith(Result<SourceBrowseResult>::success(titledResult(u"late"_s)));
        QCOMPARE(toString(waitTask(std::move(running)).state), toString(SourceProbeState::stale));
    }

    // Adapter failures, returned or thrown, end as failed outcomes carrying the error.
    void failuresBecomeOutcomes() {
        const auto adapter = heldAdapterFor(SourceInputKind::search);
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter});
        const auto coordinator = factory.create();
        auto refused = coordinator->probe(u"words"_s);
        adapter->probes.last()->answerWith(Result<SourceBrowseResult>::failure(
            SourceBrowseException(SourceBrowseFailureKind::authenticationRequired, u"Sign in"_s)));
        const SourceProbeOutcome typed = waitTask(std::move(refused));
        QCOMPARE(toString(typed.state), toString(SourceProbeState::failed));
        QCOMPARE(typed.result, std::nullopt);
        // Catching by type shows that the error passes through with its kind intact. Another
        // exception type would escape the slot and fail the test.
        try {
            std::rethrow_exception(typed.error);
        } catch (const SourceBrowseException& error) {
            QCOMPARE(toString(error.kind()), toString(SourceBrowseFailureKind::authenticationRequired));
        }

        // The same coordinator is used again, so a failed probe must not block the next one.
        auto crashing = coordinator->probe(u"words"_s);
        adapter->probes.last()->fail();
        const SourceProbeOutcome thrown = waitTask(std::move(crashing));
        QCOMPARE(toString(thrown.state), toString(SourceProbeState::failed));
        // A thrown standard exception keeps its text as the readable message.
        QCOMPARE(outcomeMessage(thrown.error), u"adapter crashed"_s);
    }

    // A playlist opened at an index asks first for the page holding it.
    void anchoredPlansPickThePageOfTheIndex_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<int>("firstPosition");
        // With 20 positions a page, 44 positions lie before index 45, which fills two pages, so it
        // is on page 3, whose first position is 41.
        QTest::newRow("index 45") << u"&v=anchorVid01&index=45"_s << 3 << 41;
        // Index 20 is the last position of page 1 and 21, in the next row, the first of page 2, so
        // the two rows hold the page boundary.
        QTest::newRow("index 20") << u"&v=anchorVid01&index=20"_s << 1 << 1;
        QTest::newRow("index 21") << u"&v=anchorVid01&index=21"_s << 2 << 21;
        // Positions start at 1, so 0 is no usable index and the plan falls back to page 1, as it
        // does for text that isn't a number.
        QTest::newRow("index 0") << u"&v=anchorVid01&index=0"_s << 1 << 1;
        QTest::newRow("unparsable index") << u"&v=anchorVid01&index=x"_s << 1 << 1;
        QTest::newRow("no anchor") << QString() << 1 << 1;
    }
    void anchoredPlansPickThePageOfTheIndex() {
        QFETCH(QString, query);
        QFETCH(int, pageNumber);
        QFETCH(int, firstPosition);
        const SourceInputHint hint = classifiedInput(kAnchoredPlaylist + query);
        const AnchoredPlaylistLoadPlan plan = AnchoredPlaylistLoadPlan::fromHint(hint);
        QCOMPARE(plan.pageNumber, pageNumber);
        QCOMPARE(plan.firstPosition, firstPosition);
        // Both ends are included, so a page from 41 ends at 60.
        QCOMPARE(plan.lastPosition, firstPosition + 19);
        QCOMPARE(plan.anchor, hint.anchor);

        const auto adapter = std::make_shared<ScriptedAdapter>(u"playlist"_s, [](const SourceInputHint& h) {
            return h.inputKind == SourceInputKind::collection;
        });
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter});
        // No page number is given, so the coordinator has to take it from the plan. The answer
        // isn't used; only the recorded request counts.
        waitTask(factory.create()->probe(kAnchoredPlaylist + query));
        QCOMPARE(adapter->probes.first()->request.pageNumber, pageNumber);
    }

    void reconciliation_data() {
        QTest::addColumn<SourceInputHint>("hint");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<PlaylistAnchorReconciliation>("expected");
        QStringList full;
        // Builds the ids of page 3, positions 41 to 60, with the anchor's id at position 45, the
        // fifth place.
        for (int position = 41; position <= 60; ++position)
            full << (position == 45 ? u"anchorVid01"_s : u"vid%1"_s.arg(position));
        QTest::newRow("fifth id of page 3 is the anchor")
            << anchoredHint(45) << full << PlaylistAnchorReconciliation::trustedIndex;
        // Three ids cover positions 41 to 43, so the list ends before position 45 and can't
        // confirm the anchor.
        QTest::newRow("page of three ids")
            << anchoredHint(45) << full.mid(0, 3) << PlaylistAnchorReconciliation::pinnedAnchorRequired;
        QStringList moved = full;
        // Index 4 in the list is position 45, since the page starts at 41.
        moved[4] = u"someoneElse"_s;
        QTest::newRow("another video at the index")
            << anchoredHint(45) << moved << PlaylistAnchorReconciliation::pinnedAnchorRequired;
        // The anchor's id is in this list, but without an index there is no position to hold it
        // against.
        QTest::newRow("anchor without index")
            << anchoredHint(std::nullopt) << full << PlaylistAnchorReconciliation::pinnedAnchorRequired;
        QTest::newRow("no anchor") << SourceInputHint() << full << PlaylistAnchorReconciliation::unanchored;
    }
    void reconciliation() {
        QFETCH(SourceInputHint, hint);
        QFETCH(QStringList, ids);
        QFETCH(PlaylistAnchorReconciliation, expected);
        // The page comes from the hint: for index 45 it starts at 41, so the id at list index 45 -
        // 41 = 4 is the one that counts.
        QCOMPARE(toString(AnchoredPlaylistLoadPlan::fromHint(hint).reconcileLoadedIds(ids)),
                 toString(expected));
    }

    // A failure of the page that should show the anchored video asks for the
    // unanchored fallback; failures of other pages are plain failures.
    void anchorPageFailuresAskForTheFallback_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<SourceProbeState>("state");
        // Index 45 lies on page 3, so a failure of page 1 says nothing about the anchor.
        QTest::newRow("index 45, page 1") << u"&v=anchorVid01&index=45"_s << 1 << SourceProbeState::failed;
        QTest::newRow("index 45, page 3")
            << u"&v=anchorVid01&index=45"_s << 3 << SourceProbeState::anchorFallbackRequired;
        // Without an index the plan points to page 1, so a failure there counts as one of the
        // anchor's page.
        QTest::newRow("anchor without index, page 1")
            << u"&v=anchorVid01"_s << 1 << SourceProbeState::anchorFallbackRequired;
        QTest::newRow("no anchor, page 1") << QString() << 1 << SourceProbeState::failed;
    }
    void anchorPageFailuresAskForTheFallback() {
        QFETCH(QString, query);
        QFETCH(int, pageNumber);
        QFETCH(SourceProbeState, state);
        const auto adapter = heldAdapterFor(SourceInputKind::collection);
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter});
        const auto coordinator = factory.create();
        // The page number given here wins over the plan's, which lets a row ask for a page other
        // than the anchor's.
        auto probing = coordinator->probe(kAnchoredPlaylist + query, {.pageNumber = pageNumber});
        adapter->probes.first()->answerWith(
            Result<SourceBrowseResult>::failure(PlainException(u"Playlist fetch failed: gone"_s)));
        const SourceProbeOutcome outcome = waitTask(std::move(probing));
        QCOMPARE(toString(outcome.state), toString(state));
        // Asking for the fallback doesn't hide the cause: the adapter's error is kept in both
        // states.
        QCOMPARE(outcomeMessage(outcome.error), u"Playlist fetch failed: gone"_s);
    }

    // A tab override changes only the tab, and the outcome reports it.
    void scopeOverrideKeepsTheRestOfTheHint() {
        const auto adapter =
            std::make_shared<ScriptedAdapter>(u"all"_s, [](const SourceInputHint&) { return true; });
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter});
        const QString url = kAnchoredPlaylist + u"&v=anchorVid01&index=3"_s;
        const SourceProbeOutcome outcome = waitTask(factory.create()->probe(
            url, {.cursor = u"range-4"_s, .scopeOverride = SourceInputScope::shorts}));
        SourceInputHint expected = classifiedInput(url);
        // Makes sure the classifier didn't choose this scope already, as the override would then
        // prove nothing.
        QVERIFY(expected.scopeOverride != SourceInputScope::shorts);
        expected.scopeOverride = SourceInputScope::shorts;
        QCOMPARE(outcome.hint, expected);
        // Whole hints are compared, so a lost anchor or other changed field would show, both in
        // the outcome and in what the adapter received.
        QCOMPARE(adapter->probes.first()->request.hint, expected);
        // The cursor reaches the adapter as given; the coordinator doesn't interpret it.
        QCOMPARE(adapter->probes.first()->request.cursor, std::optional<QString>(u"range-4"_s));
    }

    // Each coordinator reads the proxy once, when it is made.
    void coordinatorsKeepTheProxyOfTheirMaking() {
        const auto adapter =
            std::make_shared<ScriptedAdapter>(u"all"_s, [](const SourceInputHint&) { return true; });
        // A proxy source that gives a new port at each read.
        struct CountingProxy final : ProxySource {
            int reads = 0;
            // Counts up before use, so the first read ends in 1 and the second in 2. The address
            // thus tells which read a request got its proxy from.
            std::optional<QString> current() override { return u"http://127.0.0.1:%1"_s.arg(++reads); }
        };
        const auto proxy = std::make_shared<CountingProxy>();
        // A reference into the proxy object, so it shows the current count; the local pointer
        // keeps that object alive.
        const int& reads = proxy->reads;
        SourceProbeCoordinatorFactory factory(classifiedInput, {adapter}, proxy);
        const auto coordinator = factory.create();
        waitTask(coordinator->probe(u"one"_s));
        waitTask(coordinator->probe(u"two"_s));
        // Two probes have run by now, but only the making of the coordinator has read the proxy.
        QCOMPARE(reads, 1);
        QCOMPARE(adapter->probes.at(1)->request.proxyUrl, std::optional<QString>(u"http://127.0.0.1:1"_s));
        waitTask(factory.create()->probe(u"three"_s));
        // A second coordinator from the same factory reads again and gets the next address.
        QCOMPARE(adapter->probes.at(2)->request.proxyUrl, std::optional<QString>(u"http://127.0.0.1:2"_s));
        // The proxy source is optional; without one the requests carry no proxy.
        SourceProbeCoordinatorFactory unproxied(classifiedInput, {adapter});
        waitTask(unproxied.create()->probe(u"four"_s));
        QCOMPARE(adapter->probes.at(3)->request.proxyUrl, std::nullopt);
    }
};

KORVEL_TEST_CLASS(SourceProbeCoordinatorTest);
#include "tst_source_probe_coordinator.moc"
