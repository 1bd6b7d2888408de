#include "core/utils/json.h"
#include "core/utils/json_text_writer.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::StringLiterals;

class JsonTextWriterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The written text is the library's own dump of the same document, so a
    // stored value reads back and compares as before.
    void textsAreWrittenAsTheLibraryDumpsThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << u"youtube"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("quotes and backslashes") << u"say \"hi\" \\ C:\\path\\"_s;
        QTest::newRow("named controls") << u"a\bb\fc\nd\re\tf"_s;
        QTest::newRow("other controls") << QString::fromUtf16(u"\x01\x1f\x7f end");
        QTest::newRow("outside ASCII") << u"Ärger — 日本語 🎬 عربى"_s;
        QTest::newRow("bidi controls") << u"\u202Eabc\u2066"_s;
        QTest::newRow("a slash stays") << u"</script>"_s;
    }
    void textsAreWrittenAsTheLibraryDumpsThem()
    {
        QFETCH(QString, text);
        JsonTextWriter writer;
        writer.beginObject().member("text"_L1, text).key(text).beginArray().value(text).value(true).value(qint64(-42));
        writer.beginObject().endObject().endArray().member("none"_L1, std::optional<QString>()).endObject();
        Json expected = Json::object();
        expected["text"] = toStdString(text);
        expected[toStdString(text)] = Json::array({toStdString(text), true, -42, Json::object()});
        QCOMPARE(writer.take(), QString::fromStdString(expected.dump()));
        QCOMPARE(writer.take(), QString());
    }

    // A lone surrogate is what UTF-8 cannot hold: it reads back as U+FFFD, as the encoder writes it.
    void aLoneSurrogateBecomesTheReplacementCharacter()
    {
        const QString text = QString(QChar(0xD83C)) + u"x"_s + QChar(0xDFAC) + QString(QChar(0xD83C));
        JsonTextWriter writer;
        writer.beginArray().value(text).endArray();
        const Json read = Json::parse(writer.take().toStdString());
        QCOMPARE(jsonString(read.at(0)), u"\uFFFDx\uFFFD\uFFFD"_s);
    }
};

KORVEL_TEST_CLASS(JsonTextWriterTest);
#include "tst_json_text_writer.moc"
