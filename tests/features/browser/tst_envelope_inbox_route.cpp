#include "features/browser/companion_handoffs_fixture.h"
#include "support/browser_envelope_json.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Must equal the intent id inside directEnvelopeJson, since the tests look up journal entries,
// rows and credentials under it.
const QString envelopeIntent = u"intent_0123456789abcdef01234567"_s;

// A V2 request as the companion leaves it: the envelope, its version and
// handoff id, and what else `extra` adds.
QByteArray envelopeRequest(const QString& handoffId, const Json& extra = Json::object()) {
    Json request = directEnvelopeJson();
    request["v"] = 2;
    request["id"] = handoffId.toStdString();
    // A member of `extra` replaces the whole member of that name and is not merged into it:
    // {"intent":{}} leaves an intent with nothing in it.
    for (const auto& [key, value] : extra.items())
        request[key] = value;
    return QByteArray::fromStdString(request.dump());
}

// The tests compare whole acks byte for byte, so the order of the members matters. The ack's own
// version is 1 even though the request says 2.
QByteArray envelopeAck(const QString& handoffId, const char* status, const char* code) {
    return "{\"v\":1,\"id\":\"" + handoffId.toLatin1() + "\",\"status\":\"" + status + "\",\"code\":\"" + code + "\"}";
}

Json browserCookies() {
    return Json::parse(R"([{"name":"s","value":"1","domain":"cdn.example.org","path":"/"}])");
}

} // namespace

// Each test builds its own CompanionHandoffs, so the same intent id can serve them all without one
// test finding another's journal entry.
class EnvelopeInboxRouteTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row, the journal settled on it under the first attempt, and the
    // journal's copy readable as the envelope a retry rebuilds; the same
    // intent handed over again under a new id finds that row.
    void anEnvelopeBecomesOneRowAndItsReplayFindsIt() {
        CompanionHandoffs companion;
        QCOMPARE(companion.hand(envelopeRequest(u"Env-0001_abc"_s), u"Env-0001_abc"_s),
                 envelopeAck(u"Env-0001_abc"_s, "accepted", "queue_created"));
        QCOMPARE(companion.envelopes->rows(), 1);
        QCOMPARE(companion.journalColumn(u"state"_s, envelopeIntent), u"queued"_s);
        QCOMPARE(companion.journalColumn(u"attempts"_s, envelopeIntent), u"1"_s);
        // The first row of a fresh database has the id 1; journalColumn gives numbers as text.
        QCOMPARE(companion.journalColumn(u"download_id"_s, envelopeIntent), u"1"_s);
        const QString stored = companion.journalColumn(u"envelope_json"_s, envelopeIntent);
        QCOMPARE(BrowserDownloadEnvelope::fromBytes(stored.toUtf8()).intentId, envelopeIntent);
        QVERIFY(stored.startsWith(u"{\"intent\":{"_s));

        // The handoff id is new, so the handler lets the request through and it is the intent that
        // gives the replay away. `asked` staying at 1 shows that the downloads were not asked a
        // second time.
        QCOMPARE(companion.hand(envelopeRequest(u"Env-0002_abc"_s), u"Env-0002_abc"_s),
                 envelopeAck(u"Env-0002_abc"_s, "accepted", "already_queued"));
        QCOMPARE(companion.envelopes->asked.size(), 1);
        QCOMPARE(companion.envelopes->rows(), 1);
    }

    // A run that died after its claim: with the row made, a restart's new
    // handoff finds it and settles the journal; without it, the intent is
    // someone else's for 900 s and then taken over by a second attempt.
    void aRunThatDiedAfterItsClaimIsSettledByTheNext() {
        CompanionHandoffs companion;
        const QString payload = EnvelopeInboxRoute::journalPayload(Json::parse(envelopeRequest(u"Env-0001_abc"_s)));
        // Claiming by hand, with the payload the route itself would store, leaves the journal as a
        // run does that stopped right after its claim: attempt 1, and nothing settled.
        QCOMPARE(waitTask(companion.journal->claim(payload, u"Env-0001_abc"_s, 2, envelopeIntent)).attempt,
                 std::optional(1));
        // The row is added behind the route's back, as if the run had stopped between making it
        // and settling the journal.
        companion.envelopes->addRow(envelopeIntent);
        QCOMPARE(companion.hand(envelopeRequest(u"Env-0002_abc"_s), u"Env-0002_abc"_s),
                 envelopeAck(u"Env-0002_abc"_s, "accepted", "already_queued"));
        QCOMPARE(companion.journalColumn(u"state"_s, envelopeIntent), u"queued"_s);
        QVERIFY(companion.envelopes->asked.isEmpty());

        // The same claim in a second fixture, this time without a row, so there is nothing yet to
        // settle the intent by.
        CompanionHandoffs stalled;
        QCOMPARE(waitTask(stalled.journal->claim(payload, u"Env-0001_abc"_s, 2, envelopeIntent)).attempt,
                 std::optional(1));
        QCOMPARE(stalled.hand(envelopeRequest(u"Env-0002_abc"_s), u"Env-0002_abc"_s),
                 envelopeAck(u"Env-0002_abc"_s, "processing", "intent_already_processing"));
        // The clock moves by exactly the takeover time, so the intent can be taken over at 900 s
        // and not only after it.
        stalled.clock->advance(std::chrono::seconds(BrowserIntentJournal::kTakeoverSeconds));
        // This needs a third id, because the handler ignores one it has already taken.
        QCOMPARE(stalled.hand(envelopeRequest(u"Env-0003_abc"_s), u"Env-0003_abc"_s),
                 envelopeAck(u"Env-0003_abc"_s, "accepted", "queue_created"));
        QCOMPARE(stalled.journalColumn(u"attempts"_s, envelopeIntent), u"2"_s);
        QCOMPARE(stalled.envelopes->rows(), 1);
    }

    // A materialisation overtaken by a second attempt leaves its outcome to
    // that attempt: the first hears the intent is no longer its own.
    void anAttemptTakenOverSettlesNothing() {
        CompanionHandoffs companion;
        const QString payload = EnvelopeInboxRoute::journalPayload(Json::parse(envelopeRequest(u"Env-0001_abc"_s)));
        // Left alone, this refusal would be answered as rejected with insufficient_disk_space, as
        // in the test of credentials below. Only the takeover changes the answer.
        companion.envelopes->writesRow = false;
        companion.envelopes->refusal = AppException::download(u"no space"_s, {}, Json("insufficient_disk_space"));
        // Runs while the first attempt is with the downloads: 900 s pass and a second claim
        // becomes attempt 2. When the refusal then reaches attempt 1, the journal no longer
        // belongs to it.
        companion.envelopes->meanwhile = [&] {
            companion.clock->advance(std::chrono::seconds(BrowserIntentJournal::kTakeoverSeconds));
            QCOMPARE(waitTask(companion.journal->claim(payload, u"Env-0009_abc"_s, 2, envelopeIntent)).attempt,
                     std::optional(2));
        };
        QCOMPARE(companion.hand(envelopeRequest(u"Env-0001_abc"_s), u"Env-0001_abc"_s),
                 envelopeAck(u"Env-0001_abc"_s, "processing", "intent_ownership_transferred"));
        // Still "processing" and not "failed", because attempt 2 has yet to settle it.
        QCOMPARE(companion.journalColumn(u"state"_s, envelopeIntent), u"processing"_s);
    }

    // The browser's cookies are sealed for the download to find, and go
    // again when no row came of them.
    void credentialsStayOnlyWithARow() {
        CompanionHandoffs kept;
        const Json extra{{"cookies", browserCookies()}};
        QCOMPARE(kept.hand(envelopeRequest(u"Env-0001_abc"_s, extra), u"Env-0001_abc"_s),
                 envelopeAck(u"Env-0001_abc"_s, "accepted", "queue_created"));
        const auto sealed = waitTask(kept.cookies->readCredentials(envelopeIntent));
        // The cookies are kept as tab-separated text in which name and value stand side by side,
        // so the cookie s=1 shows up as a tab, s, a tab and 1. Both optionals are tested before
        // they are read.
        QVERIFY(sealed && sealed->cookies && sealed->cookies->contains(u"\ts\t1"_s));
        // The downloads were given the same cookie text that was sealed.
        QCOMPARE(kept.envelopes->credentials.first().cookies, sealed->cookies);

        CompanionHandoffs refused;
        refused.envelopes->writesRow = false;
        refused.envelopes->refusal = AppException::download(u"no space"_s, {}, Json("insufficient_disk_space"));
        QCOMPARE(refused.hand(envelopeRequest(u"Env-0001_abc"_s, extra), u"Env-0001_abc"_s),
                 envelopeAck(u"Env-0001_abc"_s, "rejected", "insufficient_disk_space"));
        QVERIFY(!waitTask(refused.cookies->readCredentials(envelopeIntent)));
        QCOMPARE(refused.journalColumn(u"state"_s, envelopeIntent), u"failed"_s);
    }

    void outcomes_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("rows");
        // The row outweighs the refusal: the download exists, so the companion hears "accepted".
        QTest::newRow("refused with a row") << u"refusedWithRow"_s << QByteArray("accepted")
                                            << QByteArray("queue_recovered") << 1;
        // The refusal carries a code the route does not know. It is not passed on but replaced by
        // a general one, whereas insufficient_disk_space above goes through unchanged.
        QTest::newRow("refused, no code") << u"refused"_s << QByteArray("rejected")
                                          << QByteArray("materialization_not_queued") << 0;
        // The downloads report success without a row, and that counts as a failure.
        QTest::newRow("made, no row") << u"noRow"_s << QByteArray("rejected") << QByteArray("materialization_failed") << 0;
        QTest::newRow("raised") << u"raised"_s << QByteArray("rejected") << QByteArray("materialization_failed") << 0;
        QTest::newRow("raised with a row") << u"raisedWithRow"_s << QByteArray("accepted")
                                           << QByteArray("queue_recovered_after_error") << 1;
        QTest::newRow("vault refuses") << u"vault"_s << QByteArray("rejected") << QByteArray("cookie_vault_unavailable")
                                       << 0;
    }
    void outcomes() {
        QFETCH(QString, fault);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, code);
        QFETCH(int, rows);
        CompanionHandoffs companion;
        DatabaseEnvelopeDownloads& downloads = *companion.envelopes;
        // The fault's name sets the switches: "raisedWithRow" throws and writes a row, "refused"
        // only refuses. "noRow" does not end in "WithRow" and starts with neither word, so it sets
        // none of them.
        downloads.writesRow = fault.endsWith(u"WithRow"_s);
        downloads.throws = fault.startsWith(u"raised"_s);
        if (fault.startsWith(u"refused"_s))
            downloads.refusal = AppException::network(u"offline"_s, {}, Json("not_a_known_code"));
        companion.secrets->failWrites = fault == u"vault"_s;
        // Only the vault row brings cookies, which give the vault something to write and so to
        // fail on.
        const Json extra = fault == u"vault"_s ? Json{{"cookies", browserCookies()}} : Json::object();
        QCOMPARE(companion.hand(envelopeRequest(u"Env-0001_abc"_s, extra), u"Env-0001_abc"_s),
                 envelopeAck(u"Env-0001_abc"_s, status.constData(), code.constData()));
        QCOMPARE(downloads.rows(), rows);
        QCOMPARE(companion.journalColumn(u"state"_s, envelopeIntent), rows ? u"queued"_s : u"failed"_s);
        // With the vault failing, the downloads are not asked at all, yet the journal says
        // "failed": the claim comes before the sealing, and the sealing before the
        // materialisation.
        QCOMPARE(downloads.asked.size(), fault == u"vault"_s ? 0 : 1);
    }

    // Nothing reaches the journal or the downloads from a request whose
    // browser context contradicts itself or whose envelope breaks a rule.
    void invalidRequestsAreRefusedBeforeTheJournal_data() {
        QTest::addColumn<QString>("extra");
        // Both members carry the same header and value, so it is having the two side by side that
        // is refused, not a difference between them.
        QTest::newRow("headers beside scopes")
            << uR"({"sensitiveHeaders":{"Authorization":"Bearer t"},"requestHeaderScopes":{"https://cdn.example.org":{"Authorization":"Bearer t"}}})"_s;
        QTest::newRow("cookies beside headers")
            << uR"({"sensitiveHeaders":{"Authorization":"Bearer t"},"cookies":[{"name":"s","value":"1","domain":"cdn.example.org"}]})"_s;
        QTest::newRow("a member of no envelope") << uR"({"sensitiveRequest":{"method":"POST","bodyBase64":"YQ=="}})"_s;
        // This replaces the whole intent of the request, its id included.
        QTest::newRow("an envelope of no intent") << uR"({"intent":{}})"_s;
    }
    void invalidRequestsAreRefusedBeforeTheJournal() {
        QFETCH(QString, extra);
        CompanionHandoffs companion;
        QCOMPARE(companion.hand(envelopeRequest(u"Env-0001_abc"_s, Json::parse(extra.toStdString())), u"Env-0001_abc"_s),
                 envelopeAck(u"Env-0001_abc"_s, "rejected", "envelope_validation_failed"));
        QVERIFY(companion.envelopes->asked.isEmpty());
        // Counts the whole table, since a request without an intent has no id to look an entry up
        // by.
        QCOMPARE(runScalar(*companion.db, u"SELECT count(*) FROM browser_intent_journal_entries"_s).toInt(), 0);
    }
};

KORVEL_TEST_CLASS(EnvelopeInboxRouteTest);
#include "tst_envelope_inbox_route.moc"
