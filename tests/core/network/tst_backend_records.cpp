#include "core/utils/json_fields.h"
#include "core/network/backend_dtos.h"
#include "core/network/support_records.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {
Json parse(const char* text)
{
    return Json::parse(text);
}
const QDateTime kNow = QDateTime(QDate(2026, 12, 17), QTime(6, 0), Qt::UTC);
} // namespace

class BackendRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void strictRecords()
    {
        QCOMPARE(FeatureFlagResponse::fromJson(parse(R"({"key":"k"})")).enabled, false);
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, FeatureFlagResponse::fromJson(parse(R"({"key":"k","enabled":"true"})")));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, FeatureFlagResponse::fromJson(parse(R"({"key":"k","metadata":3})")));
        QCOMPARE(AnnouncementResponse::fromJson(parse(R"({"id":"a"})")).type, u"info"_s);
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, AnnouncementResponse::fromJson(parse(R"({"id":"a","starts_at":5})")));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, TicketResponse::fromJson(parse(R"({"id":"t"})")));
        const auto ticket = TicketResponse::fromJson(parse(R"({"id":"t","device_id":"d","messages":[{"id":"m"}]})"));
        QCOMPARE(ticket.status, u"open"_s);
        QCOMPARE(ticket.messages->size(), 1);
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError,
                                 TicketResponse::fromJson(parse(R"({"id":"t","device_id":"d","messages":["x"]})")));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, RegisterResponse::fromJson(parse(R"({"device_id":"d","api_key":null,"is_new":true})")));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, ChatMessageResponse::fromJson(parse(R"({"id":"m","tokens_used":1.5})")));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, ChatResponse::fromJson(parse(R"({"user_message":{"id":"u"}})")));
        const auto escalation = EscalationResponse::fromJson(parse(R"({"session":{"id":"s","device_id":"d"}})"));
        QCOMPARE(escalation.session.status, u"active"_s);
        QVERIFY(!escalation.ticketId);
        QCOMPARE(listFromJson<RemoteConfigResponse>(parse(R"([{"key":"a"}])")).first().valueType, u"string"_s);
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, listFromJson<RemoteConfigResponse>(parse(R"([{"key":"a"}, 1])")));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, listFromJson<RemoteConfigResponse>(parse(R"({"key":"a"})")));
    }

    void lenientCrashRecords()
    {
        auto crash = CrashResponse::fromJson(parse(R"({"id":"c","crash_group_id":7,"fix":{"fixed_in":""}})"));
        QVERIFY(!crash.crashGroupId);
        QVERIFY(!crash.fix);
        crash = CrashResponse::fromJson(parse(R"({"id":"c","crash_group_id":"","fix":{"fixed_in":"2.1","proven":"yes"}})"));
        QVERIFY(!crash.crashGroupId);
        QCOMPARE(crash.fix->fixedIn, u"2.1"_s);
        QVERIFY(!crash.fix->proven);
        const auto items = CrashStatusItem::listFromJson(
            parse(R"({"items":[{"crash_id":""},"text",{"crash_id":"c9"}]})"));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].crashId, u"c9"_s);
        QCOMPARE(items[0].state, u"open"_s);
        QVERIFY(items[0].groupId.isEmpty() && items[0].fixedIn.isEmpty());
        QVERIFY(CrashStatusItem::listFromJson(parse("{}")).isEmpty());
    }

    void updateCheck()
    {
        const QString sha = QString(64, u'a');
        auto update = UpdateCheckResponse::fromJson(Json{{"update_available", true},
                                                         {"latest_version", "2.0.0"},
                                                         {"download_url", " https://dl.example.com/setup.exe "},
                                                         {"checksum", toStdString(sha)}});
        QVERIFY(update.hasValidArtifactMetadata());
        auto http = update;
        http.downloadUrl = u"http://dl.example.com/setup.exe"_s;
        QVERIFY(!http.hasValidArtifactMetadata());
        auto shortSum = update;
        shortSum.checksum = QString(63, u'a');
        QVERIFY(!shortSum.hasValidArtifactMetadata());
        auto blank = update;
        blank.latestVersion = u"   "_s;
        QVERIFY(!blank.hasValidArtifactMetadata());

        update.changelogs = QMap<QString, QString>{{u"de"_s, u"Neu"_s}, {u"en"_s, u"New"_s}};
        QCOMPARE(update.notesFor(u"de-AT"_s), u"Neu"_s);
        QCOMPARE(update.notesFor(u"fr"_s), u"New"_s);
        QCOMPARE(update.notesFor(u"PT_br"_s), u"New"_s);
        update.changelogs.reset();
        update.releaseNotes = QString();
        QCOMPARE(update.notesFor(u"en"_s), std::nullopt);
    }

    void incidentFeed()
    {
        const auto feed = IncidentFeedDto::fromJson(parse(R"({
            "support_hours_utc":[{"start":"08:00","end":""},{"start":"09:00","end":"17:00"}],
            "incidents":[{"id":"i1","rev":2.9,"band":2.9,"fixed":[{"platform":"windows","at":"2026-01-01T10:00:00+02:00"},3]},
                         {"state":"cant_fix"}, 5]})"), kNow);
        QCOMPARE(feed.supportHoursUtc.size(), 1);
        QCOMPARE(feed.incidents.size(), 2);
        const auto& first = feed.incidents[0];
        QCOMPARE(first.state, u"investigating"_s);
        QVERIFY(!first.isFinished());
        QCOMPARE(first.rev, 2);
        QCOMPARE(first.band, 2);
        QCOMPARE(first.fixed.size(), 1);
        QCOMPARE(first.fixed[0].at, QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(first.publishedAt, kNow);
        QVERIFY(feed.incidents[1].isFinished());
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, IncidentDto::fromJson(parse(R"({"site":3})"), kNow));
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, IncidentDto::fromJson(parse(R"({"fixed":{}})"), kNow));
    }

    void conversation()
    {
        const auto thread = ConversationThreadDto::fromJson(parse(R"({"id":"t","incident_id":"","messages":[
            {"id":"m1","author":"team"},{"id":"m2","author":"automatic","card":"text"},
            {"id":"m3","author":"you","card":{}}]})"), kNow);
        QVERIFY(!thread.incidentId);
        QVERIFY(!thread.messages[1].card);
        QVERIFY(thread.messages[2].card);
        QVERIFY(thread.messages[2].card->site.isEmpty());
        QCOMPARE(latestSupportMessageId(thread), u"m2"_s);
        QCOMPARE(thread.messages[0].kind, u"text"_s);
        QCOMPARE(ConversationMessageDto::fromJson(parse("{}"), kNow).author, u"system"_s);
        const auto idea = MyIdeaDto::fromJson(parse(R"({"words":"w","not_planned":"","people_band":3.7})"));
        QCOMPARE(idea.ladder, u"received"_s);
        QVERIFY(!idea.notPlanned);
        QCOMPARE(idea.peopleBand, 3);
    }

    void deviceCardWithinLimits()
    {
        DeviceCardDto card;
        card.site = QString(41, u's');
        card.failedCount = 25000;
        card.videoTitle = QString();
        card.lastFailedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
        Json json = card.toJson();
        QCOMPARE(jsonString(json["site"]), QString(39, u's') + u"\u2026"_s);
        QVERIFY(json["failed_count"] == Json(10000));
        QVERIFY(!json.contains("video_title"));
        QVERIFY(!json.contains("proxy_in_use"));
        QVERIFY(!json.contains("phase"));
        QVERIFY(json["last_failed_at"] == Json("2026-01-02T03:04:00.000Z"));
        QCOMPARE(QString::fromStdString(json.begin().key()), u"site"_s);
        card.failedCount = 0;
        QVERIFY(!card.toJson().contains("failed_count"));

        QCOMPARE(clipToServerLimit(QString(40, u'a'), 40), QString(40, u'a'));
        const QString astral = u"\U0001F600"_s;
        QCOMPARE(clipToServerLimit(astral + astral + astral, 3), astral + astral + astral);
        QCOMPARE(clipToServerLimit(astral + astral + astral, 2), astral + u"\u2026"_s);
    }

    void timeZoneNames()
    {
        QCOMPARE(serverTimeZoneName(QString(17, u'Z'), -(3 * 3600 + 1800)), u"UTC-03:30"_s);
        QCOMPARE(serverTimeZoneName(QString(), 0), u"UTC+00:00"_s);
        QCOMPARE(serverTimeZoneName(u" CET "_s, 3600), u"CET"_s);
        QCOMPARE(sendableTimeZoneName(QDateTime::currentDateTimeUtc()), u"UTC"_s);
    }
};

KORVEL_TEST_CLASS(BackendRecordsTest);
#include "tst_backend_records.moc"
