/*
 * Checks two families of readers for members of a JSON object. Both give no value for an absent or
 * null member, but on a wrong type the strict family throws an error that names the key, while the
 * lenient one acts as if nothing were there. Answers of every type are turned into text, so one
 * table of rows can drive all the readers by name. Further tests cover values that are no object,
 * formats where null is an error, values read without their object, and helpers that only the
 * lenient family is tested for.
 */
#include "core/utils/json_fields.h"
#include "support/test_registry.h"

#include <QHash>
#include <QTest>
#include <functional>

using namespace korvel;

namespace {
// Each reader's answer as one text, "none" for no value, so both families fit
// one table.
QString shown(const std::optional<QString>& v) {
    return v.value_or(QStringLiteral("none"));
}
QString shown(const std::optional<bool>& v) {
    return v ? QString::fromLatin1(*v ? "true" : "false") : "none";
}
QString shown(const std::optional<qint64>& v) {
    return v ? QString::number(*v) : QStringLiteral("none");
}
QString shown(const std::optional<double>& v) {
    // QString::number() keeps six significant digits by default, so rows for this reader need
    // short numbers; a longer one would be compared rounded.
    return v ? QString::number(*v) : QStringLiteral("none");
}
QString shown(const std::optional<QStringList>& v) {
    return v ? v->join(u'|') : QStringLiteral("none");
}
QString shown(const Json* v) {
    // A null pointer is no value. Otherwise the compact dump is shown, so rows expect {"a":1}
    // without spaces.
    return v ? toQString(v->dump()) : QStringLiteral("none");
}

using Reader = std::function<QString(const Json&)>;

// The two families' versions of one reader, both fixed to the member "k".
struct Readers {
    Reader strict;
    Reader lenient;
};

// Pastes one reader name behind both family names. The return type then picks the matching
// shown(), so a reader with a new return type needs an overload of its own.
#define KORVEL_BOTH(reader)                                                                                  \
    Readers {                                                                                                \
        [](const Json& j) { return shown(JsonFields::reader(j, "k")); },                                     \
            [](const Json& j) { return shown(JsonLenient::reader(j, "k")); }                                 \
    }

Readers readers(const QString& name) {
    // Built once, on the first call. arrayOrEmpty is written out by hand because it returns a
    // reference, whose address has to be taken to reach the pointer overload of shown().
    static const QHash<QString, Readers> all{
        {"text", KORVEL_BOTH(optionalText)},
        {"bool", KORVEL_BOTH(optionalBool)},
        {"integer", KORVEL_BOTH(optionalInteger)},
        {"number", KORVEL_BOTH(optionalNumber)},
        {"whole", KORVEL_BOTH(optionalWholeNumber)},
        {"texts", KORVEL_BOTH(optionalTextList)},
        {"object", KORVEL_BOTH(optionalObject)},
        {"array", KORVEL_BOTH(optionalArray)},
        {"member", KORVEL_BOTH(member)},
        {"arrayOrEmpty",
         {[](const Json& j) { return shown(&JsonFields::arrayOrEmpty(j, "k")); },
          [](const Json& j) { return shown(&JsonLenient::arrayOrEmpty(j, "k")); }}},
    };
    // An unknown name gives a pair of empty functions, and calling one throws bad_function_call,
    // so a name misspelt in a row does not pass silently.
    return all.value(name);
}
#undef KORVEL_BOTH
} // namespace

class JsonFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "object" is the whole object read, "none" what no value shows as; a
    // wrong type throws in the strict family and is none in the lenient one.
    void readersTellAbsentNullWrongAndRight_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("wrongType");
        // wrongType says that the strict reader must throw; expected is then the lenient answer
        // alone.
        const auto row = [](const char* reader, const char* name, const char* object, const char* expected,
                            bool wrongType = false) {
            QTest::addRow("%s: %s", reader, name) << QString::fromLatin1(reader) << QByteArray(object)
                                                  << QString::fromUtf8(expected) << wrongType;
        };
        // arrayOrEmpty is left out because it answers an absent or null member with an empty
        // array, not with none; it has its own rows below.
        const char* all[] = {"text",  "bool",   "integer", "number", "whole",
                             "texts", "object", "array",   "member"};
        for (const char* reader : all) {
            row(reader, "absent", R"({"other": 1})", "none");
            row(reader, "null", R"({"k": null})", "none");
        }
        row("arrayOrEmpty", "absent", R"({})", "[]");
        row("arrayOrEmpty", "null", R"({"k": null})", "[]");

        row("text", "right", R"({"k": "é"})", "é");
        row("text", "empty", R"({"k": ""})", "");
        row("text", "a number", R"({"k": 1})", "none", true);
        row("bool", "right", R"({"k": false})", "false");
        row("bool", "a number", R"({"k": 0})", "none", true);
        // 2^53 + 1 with a minus sign, which a double cannot hold. The row fails if the integer
        // takes a detour through one.
        row("integer", "right", R"({"k": -9007199254740993})", "-9007199254740993");
        row("integer", "a real", R"({"k": 1.5})", "none", true);
        // 2^63, one above the largest qint64. It must be refused and not wrap round to a negative
        // number.
        row("integer", "beyond qint64", R"({"k": 9223372036854775808})", "none", true);
        row("integer", "a text", R"({"k": "5"})", "none", true);
        row("number", "an integer", R"({"k": 3})", "3");
        row("number", "a real", R"({"k": 2.5})", "2.5");
        row("number", "a text", R"({"k": "2.5"})", "none", true);
        row("whole", "an integer", R"({"k": 9007199254740993})", "9007199254740993");
        // Cut toward zero, not rounded down, which would give -3. The integer reader refuses any
        // real, as its 1.5 row shows.
        row("whole", "a real cut toward zero", R"({"k": -2.9})", "-2");
        // About 9.2e18 is the most a qint64 holds. Converting a larger double is undefined in C++,
        // so the range has to be checked first.
        row("whole", "a real beyond qint64", R"({"k": 1e19})", "none", true);
        row("whole", "a boolean", R"({"k": true})", "none", true);
        row("texts", "right", R"({"k": ["a", "b"]})", "a|b");
        // One wrong element spoils the whole list; the good texts are not returned alone.
        row("texts", "a text among numbers", R"({"k": ["a", 1]})", "none", true);
        row("texts", "a text", R"({"k": "a"})", "none", true);
        row("object", "right", R"({"k": {"a": 1}})", R"({"a":1})");
        row("object", "an array", R"({"k": []})", "none", true);
        row("array", "right", R"({"k": [1]})", "[1]");
        row("array", "an object", R"({"k": {}})", "none", true);
        row("arrayOrEmpty", "right", R"({"k": [1]})", "[1]");
        row("arrayOrEmpty", "a text", R"({"k": "x"})", "[]", true);
        // member() does not look at the type, so no row has a wrong type for it, but a null member
        // still counts as none.
        row("member", "any type", R"({"k": "x"})", R"("x")");
    }
    void readersTellAbsentNullWrongAndRight() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, object);
        QFETCH(QString, expected);
        QFETCH(bool, wrongType);
        const Json json = Json::parse(object.toStdString());
        const Readers read = readers(reader);
        // The lenient reader must give the expected text in every row, wrong types included, so it
        // is checked before the two cases part.
        QCOMPARE(read.lenient(json), expected);
        if (!wrongType) {
            QCOMPARE(read.strict(json), expected);
            return;
        }
        try {
            read.strict(json);
            QFAIL("the strict reader took a wrong type");
        } catch (const JsonFieldTypeError& error) {
            // The key must be available by itself and also stand quoted in the message.
            QCOMPARE(error.key(), QStringLiteral("k"));
            QVERIFY(error.message().contains(u"\"k\""));
        }
    }

    // Outside data can put anything where an object belongs.
    void aValueThatIsNoObjectHasNoMembers_data() {
        QTest::addColumn<QByteArray>("value");
        // The element inside has a "k", but the reader must not look into the array for it.
        QTest::newRow("array") << QByteArray(R"([{"k": "x"}])");
        QTest::newRow("text") << QByteArray(R"("k")");
        QTest::newRow("null") << QByteArray("null");
    }
    void aValueThatIsNoObjectHasNoMembers() {
        QFETCH(QByteArray, value);
        const Json json = Json::parse(value.toStdString());
        QCOMPARE(JsonLenient::member(json, "k"), nullptr);
        QCOMPARE(JsonLenient::textOr(json, "k", QStringLiteral("fallback")), QStringLiteral("fallback"));
        QVERIFY(JsonLenient::memberOrNull(json, "k").is_null());
        // The strict family throws here even when the value is null. Null gives none only as a
        // member, not in place of the object.
        QVERIFY_THROWS_EXCEPTION(JsonFieldTypeError, JsonFields::optionalText(json, "k"));
    }

    // Formats that require a present member to have its type: null is then
    // a wrong type, while absent stays none.
    void nullCanBeAWrongType_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("object");
        QTest::addColumn<QString>("expected");
        const char* all[] = {"text", "bool", "integer", "number", "object"};
        for (const char* reader : all) {
            QTest::addRow("%s: absent", reader) << QString::fromLatin1(reader) << QByteArray("{}") << "none";
            // A null QString marks a row where the reader must throw. It differs from "none",
            // which the absent member still gives.
            QTest::addRow("%s: null", reader) << QString::fromLatin1(reader) << QByteArray(R"({"k": null})")
                                              << QString();
        }
        QTest::newRow("text: right") << "text" << QByteArray(R"({"k": "a"})") << "a";
        QTest::newRow("number: right") << "number" << QByteArray(R"({"k": 2})") << "2";
    }
    void nullCanBeAWrongType() {
        QFETCH(QString, reader);
        QFETCH(QByteArray, object);
        QFETCH(QString, expected);
        const Json json = Json::parse(object.toStdString());
        constexpr JsonNull null = JsonNull::wrongType;
        // The shared table calls the readers without the third argument, so these strict ones are
        // listed again with it.
        const QHash<QString, Reader> read{
            {"text", [](const Json& j) { return shown(JsonFields::optionalText(j, "k", null)); }},
            {"bool", [](const Json& j) { return shown(JsonFields::optionalBool(j, "k", null)); }},
            {"integer", [](const Json& j) { return shown(JsonFields::optionalInteger(j, "k", null)); }},
            {"number", [](const Json& j) { return shown(JsonFields::optionalNumber(j, "k", null)); }},
            {"object", [](const Json& j) { return shown(JsonFields::optionalObject(j, "k", null)); }},
        };
        // isNull() and not isEmpty(), so that an empty text could still be an expected answer.
        if (!expected.isNull()) {
            QCOMPARE(read[reader](json), expected);
            return;
        }
        try {
            read[reader](json);
            QFAIL("the reader took a null member");
        } catch (const JsonFieldTypeError& error) {
            QCOMPARE(error.key(), QStringLiteral("k"));
        }
    }

    // A value read by itself is named in the error by what the caller calls
    // it, so a format can name nested members by their path.
    void aValueReadAloneIsNamedByItsCaller() {
        QCOMPARE(JsonFields::integer(Json(-3), QStringLiteral("a.b")), -3);
        // An integer is accepted where a number is asked for and comes back as a double.
        QCOMPARE(JsonFields::number(Json(3), QStringLiteral("a.b")), 3.0);
        QCOMPARE(JsonFields::textList(Json::array({"x"}), QStringLiteral("a.b")), QStringList{"x"});
        // Each of these must throw. Json() is null, which has no "absent" to fall back on here,
        // and "true" in quotes is a text, not a boolean.
        const std::function<void()> wrong[] = {
            [] { JsonFields::integer(Json(1.5), QStringLiteral("a.b")); },
            [] { JsonFields::integer(Json(), QStringLiteral("a.b")); },
            [] { JsonFields::text(Json(1), QStringLiteral("a.b")); },
            [] { JsonFields::boolean(Json("true"), QStringLiteral("a.b")); },
            [] { JsonFields::textList(Json::array({1}), QStringLiteral("a.b")); },
            [] { JsonFields::requireObject(Json::array(), QStringLiteral("a.b")); },
        };
        for (const auto& read : wrong) {
            try {
                read();
                QFAIL("a wrong type was read");
            } catch (const JsonFieldTypeError& error) {
                // The path comes back exactly as the caller gave it, also when the fault is in a
                // list element.
                QCOMPARE(error.key(), QStringLiteral("a.b"));
            }
        }
    }

    void lenientExtrasKeepTheirPromises() {
        // Built in code and not parsed, because JSON text has no way to write NaN.
        const Json json = {{"empty", ""}, {"text", "a"}, {"nan", std::nan("")}, {"code", 7}, {"on", true}};
        QVERIFY(JsonLenient::isTrue(json, "on"));
        // Only the boolean true counts: a nonzero number, a text and an absent member are all not
        // true.
        QVERIFY(!JsonLenient::isTrue(json, "code"));
        QVERIFY(!JsonLenient::isTrue(json, "text"));
        QVERIFY(!JsonLenient::isTrue(json, "absent"));
        // An empty text counts as no value here, while optionalText() returns it as it is.
        QCOMPARE(JsonLenient::nonEmptyText(json, "empty"), std::nullopt);
        QCOMPARE(JsonLenient::nonEmptyText(json, "text"), std::optional(QStringLiteral("a")));
        // NaN has the right type but is no usable number, so the lenient reader drops it.
        QCOMPARE(JsonLenient::optionalNumber(json, "nan"), std::nullopt);
        QVERIFY(JsonLenient::memberOrNull(json, "code") == Json(7));
    }
};

KORVEL_TEST_CLASS(JsonFieldsTest);

#include "tst_json_fields.moc"
