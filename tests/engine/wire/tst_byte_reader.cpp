/*
 * Checks the binary wire format from both ends: ByteWriter output must read back unchanged through
 * ByteReader, and hand-made bytes that break the format must raise WireError. The format carries
 * no type tags, so values have to be read in the order they were written. Texts start with a
 * four-byte little-endian length.
 */
#include "engine/wire/byte_reader.h"
#include "engine/wire/byte_writer.h"
#include "engine/wire/wire_error.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel::wire;

class ByteReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void malformedTextBecomesReplacementCharacters() {
        using korvel::wire::isValidUtf8;
        using korvel::wire::toValidUtf8;
        // Text that is already valid must come through byte for byte.
        QCOMPARE(toValidUtf8("plain \xC3\xA9"), std::string("plain \xC3\xA9"));
        // A stray byte, a sequence cut short and an encoded surrogate each become U+FFFD.
        const std::string repaired = toValidUtf8("a\xFF" "b\xE2\x82" "c\xED\xA0\x80");
        QVERIFY(isValidUtf8(repaired));
        // The five bytes are "a", the three bytes of U+FFFD, and "b".
        QCOMPARE(repaired.substr(0, 5), std::string("a\xEF\xBF\xBD" "b"));
    }
    void roundTrip() {
        ByteWriter w;
        w.i32(-2);
        w.u64(0xFFFFFFFFFFFFFFFFull);
        w.f64(1.5);
        w.text("héllo");
        // An absent text and an empty one are written one after the other, because they must stay
        // distinguishable when read.
        w.optionalText(std::nullopt);
        w.optionalText(std::string_view(""));
        w.textList({"1", "15"});
        ByteReader r(w.bytes());
        QCOMPARE(r.i32(), -2);
        QCOMPARE(r.u64(), 0xFFFFFFFFFFFFFFFFull);
        QCOMPARE(r.f64(), 1.5);
        QCOMPARE(QString::fromStdString(r.text()), QStringLiteral("héllo"));
        QCOMPARE(r.optionalText(), std::nullopt);
        QCOMPARE(r.optionalText(), std::optional<std::string>(""));
        // The 4 is the size of the length that starts each text, the least a list entry can
        // occupy.
        QCOMPARE(r.count(4), 2u);
        QCOMPARE(r.text(), std::string("1"));
        QCOMPARE(r.text(), std::string("15"));
        QCOMPARE(r.remaining(), size_t(0));
    }

    void refusesWhatTheBufferCannotHold_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Three bytes cannot hold the four-byte length. In the next row the length is 5 but one
        // byte follows, and feffffff reads as -2. The last three rows have a correct length, so
        // only their UTF-8 is at fault.
        QTest::newRow("short number") << QByteArray::fromHex("010203");
        QTest::newRow("text longer than the buffer") << QByteArray::fromHex("0500000061");
        QTest::newRow("negative text length") << QByteArray::fromHex("feffffff");
        QTest::newRow("overlong UTF-8") << QByteArray::fromHex("02000000c0af");
        QTest::newRow("UTF-16 surrogate in UTF-8") << QByteArray::fromHex("03000000eda080");
        QTest::newRow("cut multi-byte sequence") << QByteArray::fromHex("01000000e2");
    }

    void refusesWhatTheBufferCannotHold() {
        QFETCH(QByteArray, bytes);
        ByteReader r(std::string_view(bytes.constData(), bytes.size()));
        QVERIFY_THROWS_EXCEPTION(WireError, r.text());
    }

    void hostileCountIsRefusedBeforeReading() {
        // The first four bytes read as 2147483647, positive and so not caught as a negative
        // number. At 8 bytes an entry it cannot fit in the 4 bytes left.
        const auto bytes = QByteArray::fromHex("ffffff7f00000000");
        ByteReader r(std::string_view(bytes.constData(), bytes.size()));
        QVERIFY_THROWS_EXCEPTION(WireError, r.count(8));
        // A fresh reader shows that the same bytes are fine as a plain number: 4 of the 8 are used
        // and 4 remain.
        ByteReader ok(std::string_view(bytes.constData(), bytes.size()));
        ok.u32();
        QCOMPARE(ok.remaining(), size_t(4));
    }
};

KORVEL_TEST_CLASS(ByteReaderTest);
#include "tst_byte_reader.moc"
