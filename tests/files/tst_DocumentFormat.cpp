#include "files/DocumentFormat.h"

#include <QTest>

Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreak)

namespace {
QString Chars(const char16_t* text) {
    return QString::fromUtf16(text);
}
} // namespace

class tst_DocumentFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodingFindsTheEncodingAndTheFirstLineBreak_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<LineBreak>("lineBreak");
        using E = TextEncoding;
        using B = LineBreak;
        QTest::newRow("ascii is UTF-8, CR LF when no break")
            << QByteArray("abc") << "abc" << E::Utf8 << false << B::CrLf;
        QTest::newRow("empty") << QByteArray() << "" << E::Utf8 << false << B::CrLf;
        QTest::newRow("UTF-8 with LF")
            << QByteArray("h\xc3\xa9\nx\n") << Chars(u"h\u00e9\nx\n") << E::Utf8 << false << B::Lf;
        QTest::newRow("UTF-8 BOM, CR") << QByteArray("\xef\xbb\xbf"
                                                     "a\rb")
                                       << "a\nb" << E::Utf8 << true << B::Cr;
        QTest::newRow("UTF-16LE BOM") << QByteArray("\xff\xfe"
                                                    "a\0\r\0\n\0",
                                                    8)
                                      << "a\n"
                                      << E::Utf16LE << true << B::CrLf;
        QTest::newRow("UTF-16BE BOM") << QByteArray("\xfe\xff\0a\0\n", 6) << "a\n"
                                      << E::Utf16BE << true << B::Lf;
        QTest::newRow("cut UTF-16 is single-byte")
            << QByteArray("\xff\xfe"
                          "a",
                          3)
            << Chars(u"\u00ff\u00fea") << E::Windows1252 << false << B::CrLf;
        QTest::newRow("invalid UTF-8 is Windows-1252")
            << QByteArray("\x93q\x94 \x80\r\n") << Chars(u"\u201cq\u201d \u20ac\n")
            << E::Windows1252 << false << B::CrLf;
        QTest::newRow("UTF-8 cut at the end") << QByteArray("a\xe2\x82") << Chars(u"a\u00e2\u201a")
                                              << E::Windows1252 << false << B::CrLf;
        QTest::newRow("U+FDD0 would become a break")
            << QByteArray("\xef\xb7\x90") << Chars(u"\u00ef\u00b7\u0090") << E::Windows1252 << false
            << B::CrLf;
        QTest::newRow("U+2029 is a line break") << QByteArray("a\xe2\x80\xa9"
                                                              "b\n")
                                                << "a\nb\n"
                                                << E::Utf8 << false << B::ParagraphSeparator;
        QTest::newRow("first break decides") << QByteArray("a\nb\r\nc\r") << "a\nb\nc\n"
                                             << E::Utf8 << false << B::Lf;
        QTest::newRow("CR before CR LF") << QByteArray("\r\r\n") << "\n\n"
                                         << E::Utf8 << false << B::Cr;
        QTest::newRow("NUL and U+2028 are characters")
            << QByteArray("a\0\xe2\x80\xa8", 5) << QString::fromUtf16(u"a\u0000\u2028", 3)
            << E::Utf8 << false << B::CrLf;
    }
    void decodingFindsTheEncodingAndTheFirstLineBreak() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, byteOrderMark);
        QFETCH(LineBreak, lineBreak);
        const DecodedDocument decoded = DecodeDocument(bytes);
        QCOMPARE(decoded.Text, text);
        QCOMPARE(decoded.Format.Encoding, encoding);
        QCOMPARE(decoded.Format.ByteOrderMark, byteOrderMark);
        QCOMPARE(decoded.Format.Break, lineBreak);
    }

    void encodingEndsWithOneLineBreak_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("abc") << "abc" << QByteArray("abc\r\n");
        QTest::newRow("empty text") << "" << QByteArray("\r\n");
        QTest::newRow("already ends with a break") << "abc\n" << QByteArray("abc\r\n");
        QTest::newRow("only a break") << "\n" << QByteArray("\r\n");
        QTest::newRow("inner breaks") << "a\n\nb" << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("UTF-8 by default") << Chars(u"\u20ac") << QByteArray("\xe2\x82\xac\r\n");
    }
    void encodingEndsWithOneLineBreak() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const EncodedDocument encoded = EncodeDocument(text, DocumentFormat());
        QCOMPARE(encoded.Bytes, bytes);
        QCOMPARE(encoded.Format, DocumentFormat());
    }

    void encodingKeepsTheFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<bool>("byteOrderMark");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        using E = TextEncoding;
        using B = LineBreak;
        QTest::newRow("LF") << "a\nb" << E::Utf8 << false << B::Lf << QByteArray("a\nb\n");
        QTest::newRow("CR") << "a\nb" << E::Utf8 << false << B::Cr << QByteArray("a\rb\r");
        QTest::newRow("U+2029") << "a" << E::Utf8 << false << B::ParagraphSeparator
                                << QByteArray("a\xe2\x80\xa9");
        QTest::newRow("UTF-8 BOM") << "a" << E::Utf8 << true << B::Lf
                                   << QByteArray("\xef\xbb\xbf"
                                                 "a\n");
        QTest::newRow("UTF-16LE BOM") << "a" << E::Utf16LE << true << B::Lf
                                      << QByteArray("\xff\xfe"
                                                    "a\0\n\0",
                                                    6);
        QTest::newRow("UTF-16BE BOM")
            << "a" << E::Utf16BE << true << B::CrLf << QByteArray("\xfe\xff\0a\0\r\0\n", 8);
        QTest::newRow("Windows-1252") << Chars(u"\u20ac\u00e9") << E::Windows1252 << false
                                      << B::CrLf << QByteArray("\x80\xe9\r\n");
        QTest::newRow("Latin-1") << Chars(u"\u0080\u00e9") << E::Latin1 << false << B::Lf
                                 << QByteArray("\x80\xe9\n");
    }
    void encodingKeepsTheFormat() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(bool, byteOrderMark);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        const DocumentFormat format{encoding, byteOrderMark, lineBreak};
        const EncodedDocument encoded = EncodeDocument(text, format);
        QCOMPARE(encoded.Bytes, bytes);
        QCOMPARE(encoded.Format, format);
    }

    void textItsEncodingCannotHoldIsWrittenAsUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        using E = TextEncoding;
        using B = LineBreak;
        QTest::newRow("CJK in Windows-1252") << Chars(u"\u00e9\u65e5") << E::Windows1252 << B::CrLf
                                             << QByteArray("\xc3\xa9\xe6\x97\xa5\r\n");
        QTest::newRow("euro in Latin-1")
            << Chars(u"\u20ac") << E::Latin1 << B::Lf << QByteArray("\xe2\x82\xac\n");
        QTest::newRow("U+2029 breaks in Windows-1252")
            << "a" << E::Windows1252 << B::ParagraphSeparator << QByteArray("a\xe2\x80\xa9");
    }
    void textItsEncodingCannotHoldIsWrittenAsUtf8() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        const EncodedDocument encoded = EncodeDocument(text, {encoding, false, lineBreak});
        QCOMPARE(encoded.Bytes, bytes);
        QCOMPARE(encoded.Format, (DocumentFormat{TextEncoding::Utf8, false, lineBreak}));
        // Loaded again, the file reads as the same text.
        QCOMPARE(DecodeDocument(encoded.Bytes).Text, text + QLatin1Char('\n'));
    }

    void aLoneSurrogateIsWrittenAsAReplacementInUtf8() {
        const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
        const EncodedDocument encoded = EncodeDocument(text, DocumentFormat());
        QCOMPARE(encoded.Bytes, QByteArray("a\xef\xbf\xbd"
                                           "b\r\n"));
        QCOMPARE(encoded.Format, DocumentFormat());
    }

    void aLongTextComesInPiecesThatJoinToTheWhole() {
        QString text;
        for (int i = 0; i < 60000; ++i)
            text += QStringLiteral("line %1 caf\u00e9\n").arg(i);
        text += QString(300000, QLatin1Char('x')); // one line longer than a piece
        QByteArray joined;
        int pieces = 0;
        const DocumentFormat format{TextEncoding::Utf16LE, true, LineBreak::CrLf};
        const std::optional<DocumentFormat> written =
            EncodeDocumentPieces(text, format, [&](QByteArrayView piece) {
                joined.append(piece);
                ++pieces;
            });
        QVERIFY(written);
        QVERIFY(pieces > 1);
        QCOMPARE(DecodeDocument(joined).Text, text + QLatin1Char('\n'));
        QCOMPARE(DecodeDocument(joined).Format, format);
    }

    void everyByteSurvivesTheSingleByteEncoding() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all.append(char(b));
        all.append('\n');
        const DecodedDocument decoded = DecodeDocument(all);
        QCOMPARE(decoded.Format.Encoding, TextEncoding::Windows1252);
        QCOMPARE(EncodeDocument(decoded.Text, decoded.Format).Bytes, all);
    }
};

QTEST_APPLESS_MAIN(tst_DocumentFormat)
#include "tst_DocumentFormat.moc"
