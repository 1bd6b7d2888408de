/*
 * Checks how flags and lists are read from the JSON of a stored revision. Each _data slot supplies
 * the rows, and the slot of the same name runs once per row on the parsed text. The cases centre
 * on the line between absent, null, empty and wrongly typed values.
 */
#include "core/utils/json_fields.h"
#include "features/media_output/data/checkpoint_revision_rules.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// The checkpoint and its validator read a revision's flags and lists alike,
// so a stored revision means the same to both.
class TestCheckpointRevisionFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The two columns tell three outcomes apart: true, nothing stored, and stored but not true.
    // Only the JSON value true counts as true, so 1 and "true" land in the third group together
    // with false.
    void flags_data() {
        QTest::addColumn<QByteArray>("revision");
        QTest::addColumn<bool>("isTrue");
        QTest::addColumn<bool>("nullOrAbsent");
        QTest::newRow("absent") << QByteArray(R"({})") << false << true;
        QTest::newRow("null") << QByteArray(R"({"flag":null})") << false << true;
        QTest::newRow("true") << QByteArray(R"({"flag":true})") << true << false;
        QTest::newRow("false") << QByteArray(R"({"flag":false})") << false << false;
        QTest::newRow("one is no flag") << QByteArray(R"({"flag":1})") << false << false;
        QTest::newRow("text is no flag") << QByteArray(R"({"flag":"true"})") << false << false;
    }

    void flags() {
        QFETCH(QByteArray, revision);
        QFETCH(bool, isTrue);
        QFETCH(bool, nullOrAbsent);
        const Json parsed = Json::parse(revision.toStdString());
        QCOMPARE(JsonLenient::isTrue(parsed, "flag"), isTrue);
        // The result of member is used as a truth value: it is false for a missing key and for
        // null alike, while a stored false still counts as present.
        QCOMPARE(!JsonLenient::member(parsed, "flag"), nullOrAbsent);
    }

    // `scratch` is what listOrEmpty has to return for that key, and `working` what workingSources
    // has to return for the whole revision.
    void listsAndWorkingSources_data() {
        QTest::addColumn<QByteArray>("revision");
        QTest::addColumn<QByteArray>("scratch");
        QTest::addColumn<QByteArray>("working");
        QTest::newRow("unedited") << QByteArray(R"({"sources":["a"]})") << QByteArray("[]")
                                  << QByteArray(R"(["a"])");
        // A null edit means none was recorded, so the working sources fall back to `sources`.
        QTest::newRow("edit not recorded")
            << QByteArray(R"({"sources":["a"],"editedSources":null,"scratch":null})") << QByteArray("[]")
            << QByteArray(R"(["a"])");
        QTest::newRow("edited") << QByteArray(R"({"sources":["a"],"editedSources":["b"],"scratch":["s"]})")
                                << QByteArray(R"(["s"])") << QByteArray(R"(["b"])");
        // Only an absent or null value becomes an empty list. The string "s" comes back as it is,
        // so a caller cannot take the result for an array.
        QTest::newRow("a list of another type stays as written")
            << QByteArray(R"({"sources":["a"],"scratch":"s"})") << QByteArray(R"("s")") << QByteArray(R"(["a"])");
        // An empty list is a recorded edit that left nothing, unlike null: the result is [] and
        // not the original ["a"].
        QTest::newRow("edited to nothing")
            << QByteArray(R"({"sources":["a"],"editedSources":[]})") << QByteArray("[]") << QByteArray("[]");
    }

    void listsAndWorkingSources() {
        QFETCH(QByteArray, revision);
        QFETCH(QByteArray, scratch);
        QFETCH(QByteArray, working);
        const Json parsed = Json::parse(revision.toStdString());
        // The expected text is parsed and dumped as well, so spacing in the table cannot cause a
        // mismatch, while type and order still count.
        QCOMPARE(CheckpointRevisionRules::listOrEmpty(parsed, "scratch").dump(),
                 Json::parse(scratch.toStdString()).dump());
        QCOMPARE(CheckpointRevisionRules::workingSources(parsed).dump(),
                 Json::parse(working.toStdString()).dump());
    }
};

KORVEL_TEST_CLASS(TestCheckpointRevisionFields);
#include "tst_checkpoint_revision_fields.moc"
