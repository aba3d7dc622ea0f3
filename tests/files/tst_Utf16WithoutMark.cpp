/*
 * Checks how Utf16ByNulPattern tells from the positions of NUL bytes whether bytes are UTF-16 and
 * in which byte order. Each row holds the bytes and the expected encoding as a number, with -1 for
 * no finding, so that one int column covers both outcomes.
 */
#include "files/Utf16WithoutMark.h"

#include <QStringEncoder>
#include <QTest>

namespace {
constexpr int None = -1;

// With its default flags the encoder writes no byte order mark, so the result holds nothing but
// the text.
QByteArray Utf16(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// The size is given because the data contains NULs, at which a QByteArray made from the bare
// pointer would end.
QByteArray Bytes(const char* bytes, qsizetype size) {
    return QByteArray(bytes, size);
}
} // namespace

class tst_Utf16WithoutMark : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theNulsOfTheFirstBytesTellUtf16_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("encoding");
        const int le = int(TextEncoding::Utf16LE);
        const int be = int(TextEncoding::Utf16BE);
        const QString latin = QStringLiteral("Gr\u00fc\u00dfe aus K\u00f6ln\r\n");
        QTest::newRow("Latin text, little-endian") << Utf16(QStringConverter::Utf16LE, latin) << le;
        QTest::newRow("Latin text, big-endian") << Utf16(QStringConverter::Utf16BE, latin) << be;
        QTest::newRow("empty") << QByteArray() << None;
        QTest::newRow("one NUL is too few") << Bytes("a\0", 2) << None;
        QTest::newRow("two NULs are enough") << Bytes("a\0\n\0", 4) << le;
        QTest::newRow("fewer than half of the pairs")
            << Utf16(QStringConverter::Utf16LE, QStringLiteral("\u65e5\u672c\u8a9e\u3067\n"))
            << None;
        // The pairs are 61 00, 00 62 and 63 00: two NULs in second place speak for little-endian
        // and one in first place against it.
        QTest::newRow("a NUL on the other side of few") << Bytes("a\0\0bc\0", 6) << None;
        QTest::newRow("one NUL on the other side of 16")
            << Utf16(QStringConverter::Utf16LE, QString(16, QLatin1Char('a')) + QChar(0x4E00))
            << le;
        QTest::newRow("8-bit CR LF reads as unassigned U+0A0D") << Bytes("a\0b\0\r\n", 6) << None;
        QTest::newRow("a control character") << Bytes("a\0\x01\0", 4) << None;
        // The literal is split because b is a hexadecimal digit and would otherwise be taken into
        // the escape before it. The bytes 00 D8 are U+D800, which needs a second half but is
        // followed by a letter.
        QTest::newRow("a lone surrogate half") << Bytes("a\0\0\xd8"
                                                        "b\0",
                                                        6)
                                               << None;
        // One letter fewer than the sample has pairs leaves room for just the first half of the
        // emoji. That half alone must not count as an error, as the other lies beyond the sample.
        QTest::newRow("a pair cut at the end of the sample")
            << Utf16(QStringConverter::Utf16LE,
                     QString(Utf16SampleBytes / 2 - 1, QLatin1Char('a')) +
                         QStringLiteral("\U0001F600"))
            << le;
        QTest::newRow("only the sample counts")
            << Utf16(QStringConverter::Utf16LE, QString(Utf16SampleBytes / 2, QLatin1Char('a'))) +
                   QByteArray(8, '\x01')
            << le;
    }
    void theNulsOfTheFirstBytesTellUtf16() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, encoding);
        const std::optional<TextEncoding> found = Utf16ByNulPattern(bytes);
        QCOMPARE(found ? int(*found) : None, encoding);
    }
};

QTEST_APPLESS_MAIN(tst_Utf16WithoutMark)
#include "tst_Utf16WithoutMark.moc"
