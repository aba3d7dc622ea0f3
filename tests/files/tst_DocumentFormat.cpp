/*
 * Checks that text turned into file bytes and back stays the same text. DecodeDocument yields the
 * text, with '\n' for every kind of break, and a DocumentFormat of encoding, mark and first break.
 * Encoding takes a text and a wanted format and returns the format really used, which may have
 * gained a mark or become UTF-8 where the wanted one would not load back. Tables of hand-made
 * bytes fix the single rules. Seeded random texts then compare cut buffers with whole ones and run
 * full round trips, with AsLoaded and SameEncoding saying which differences are allowed.
 */
#include "EncodedDocument.h"
#include "files/DocumentFormat.h"
#include "text/TextBuffer.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

// Lets the enums be columns of the test tables: addColumn and QFETCH go through Qt's meta-type
// system.
Q_DECLARE_METATYPE(TextEncoding)
Q_DECLARE_METATYPE(LineBreak)

namespace {
// Every character as written: QString::fromUtf16 would take a leading U+FEFF as a mark.
QString Chars(const char16_t* text) {
    // Without a size the view ends at the first NUL, so a text with NULs inside needs the overload
    // below.
    return QStringView(text).toString();
}
// Text with NULs in it.
QString Chars(const char16_t* text, qsizetype size) {
    return QStringView(text, size).toString();
}
QByteArray Utf16(QStringConverter::Encoding encoding, const QString& text) {
    // The encoder writes no byte-order mark unless told to, which the rows "without a mark" depend
    // on.
    QStringEncoder encoder(encoding);
    return encoder(text);
}
QString Describe(const QString& text, const DocumentFormat& format, const QByteArray& bytes) {
    QStringList units;
    for (const QChar c : text)
        units.append(QString::number(c.unicode(), 16));
    // Each arg() fills the lowest marker left. The text goes in first, and being hex it holds no
    // '%' that a later arg() could take for a marker.
    return QStringLiteral("text [%1] in encoding %2, mark %3, break %4 written as %5")
        .arg(units.join(QLatin1Char(' ')))
        .arg(int(format.Encoding))
        .arg(format.ByteOrderMark)
        .arg(int(format.Break))
        .arg(QString::fromLatin1(bytes.toHex(' ')));
}

// Tells only the pieces of RandomText apart; it is no full table. U+201D, for one, has a
// Windows-1252 byte but is refused here, so a piece added to that list may need a case here too.
bool HeldByWindows1252(const QString& piece) {
    // The emoji is a pair of two units and has no single byte.
    if (piece.size() != 1)
        return false;
    const char16_t c = piece[0].unicode();
    // U+0080 and U+0085 are refused because the bytes 80 and 85 stand for the euro and the
    // ellipsis. The bytes 81 and 9D are unassigned and pass as U+0081 and U+009D.
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) || c == 0x81 || c == 0x9D || c == 0x20AC ||
           c == 0x201C;
}

// A random text that can read back as itself: no CR (EncodeDocumentPieces). Some
// texts keep to Windows-1252, some look like UTF-16 without a mark, some start with what a
// byte-order mark is made of.
QString RandomText(QRandomGenerator& random) {
    // Built once, on the first call. The order matters: the seeded tests pick by index, so a piece
    // added or moved changes the texts they run on.
    static const QList<QString> any = [] {
        QList<QString> pieces;
        // Some pieces mislead when read in another encoding: U+0A0D in UTF-16LE is the bytes 0D
        // 0A, an 8-bit CR LF, though the character itself is no line break.
        for (const char16_t* piece :
             {u"a",      u"Z",      u" ",      u"\t",     u"\n",     u"\u2029", u"\u0001",
              u"\u001b", u"\u007f", u"\u0080", u"\u0081", u"\u0085", u"\u009d", u"\u00a0",
              u"\u00a9", u"\u00bb", u"\u00bf", u"\u00c3", u"\u00e9", u"\u00ef", u"\u00fe",
              u"\u00ff", u"\u0100", u"\u0a0d", u"\u201c", u"\u20ac", u"\u2028", u"\u3000",
              u"\u4e00", u"\u65e5", u"\ufeff", u"\ufffe", u"\ufffd", u"\ufdd0", u"\U0001F600"})
            pieces.append(QStringView(piece).toString());
        // NUL and lone surrogate halves, which a literal cannot hold.
        for (const char16_t unit : {0x0000, 0xD83D, 0xDE00, 0xD800, 0xDC00})
            pieces.append(QString(QChar(unit)));
        // Two halves drawn in a row can still meet: D83D followed by DE00 is a valid pair, which
        // AsLoaded must then leave alone.
        return pieces;
    }();
    // Each start gives the bytes of a mark in some encoding. U+00FF U+00FE is FF FE in Latin-1;
    // U+BBEF U+00BF in UTF-16LE and U+EFBB U+BF00 in UTF-16BE both begin EF BB BF.
    static const QList<QStringView> starts = {
        u"\u00ff\u00fe",       u"\u00fe\u00ff", u"\ufeff",      u"\ufffe",
        u"\u00ef\u00bb\u00bf", u"\ubbef\u00bf", u"\uefbb\ubf00"};
    // Kind 1 keeps to Windows-1252 and kind 2 puts NULs between; 0 and 3 both mean no restriction,
    // so half of the texts are free mixtures.
    const int kind = int(random.bounded(4));
    QString text;
    // Chosen apart from the kind, so a text of kind 1 can still begin with U+FEFF, which
    // Windows-1252 lacks, and then has to be written in another encoding.
    if (random.bounded(4) == 0)
        text += starts[random.bounded(qsizetype(starts.size()))];
    // From 0 to 29 pieces; 0 without a start gives the empty text.
    const int count = int(random.bounded(30));
    for (int i = 0; i < count; ++i) {
        QString piece = any[random.bounded(qsizetype(any.size()))];
        // Draws again until a piece fits. This ends because the list holds fitting pieces, such as
        // "a".
        if (kind == 1) // what Windows-1252 holds
            while (!HeldByWindows1252(piece))
                piece = any[random.bounded(qsizetype(any.size()))];
        text += piece;
        // "a" and a NUL are the bytes 61 00 in UTF-8, the same as "a" alone in UTF-16LE.
        if (kind == 2) // mostly NULs between, as UTF-16 read as bytes
            text += QChar(0);
    }
    return text;
}

// The text a file written from text loads as: each break one '\n', and a final one; lone
// surrogate halves replaced, except in UTF-16.
QString AsLoaded(QString text, bool keepsHalves) {
    // A U+2029 in the text counts as a break whatever format is written, so it loads as '\n' too.
    // CR needs no care, as RandomText makes none.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    if (!keepsHalves)
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Steps over the low half of a pair, which the next turn would otherwise take for a
            // lone one. D83D DE00 D83D keeps its pair and ends in U+FFFD. One unit replaces one
            // unit, so the index stays right.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                text[i] = QChar::ReplacementCharacter;
        }
    // The empty text becomes a single '\n', as encoding writes one break even for no text.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}

// The encodings that have no byte-order mark and that may give way to UTF-8 when they cannot hold
// a text.
bool IsSingleByte(TextEncoding encoding) {
    return encoding == TextEncoding::Windows1252 || encoding == TextEncoding::Latin1;
}

// Whether two encodings write these bytes alike.
bool SameEncoding(TextEncoding written, TextEncoding read, const QByteArray& bytes) {
    // Goes one way only: Latin-1 files are read as Windows-1252, so that reading is accepted, but
    // Windows-1252 read as Latin-1 is not, unless the bytes are ASCII.
    if (written == read || (written == TextEncoding::Latin1 && read == TextEncoding::Windows1252))
        return true;
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char b) { return b >= 0; });
    // ASCII bytes are the same in UTF-8, Windows-1252 and Latin-1, so "abc" saved as Windows-1252
    // may read as UTF-8. UTF-16 is kept out: its "a" is 61 00, which is all ASCII too but means
    // something else.
    return ascii && written != TextEncoding::Utf16LE && written != TextEncoding::Utf16BE &&
           read != TextEncoding::Utf16LE && read != TextEncoding::Utf16BE;
}

} // namespace

// Qt Test runs each slot once for each row that the slot of the same name ending in _data adds,
// and QFETCH reads the row's columns by name. The values of a row must follow the order of the
// addColumn calls.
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
        // With no break to go by, decoding reports CR LF, and with ASCII alone it reports UTF-8.
        // Rows below without a break expect the same CR LF.
        QTest::newRow("ascii is UTF-8, CR LF when no break")
            << QByteArray("abc") << "abc" << E::Utf8 << false << B::CrLf;
        QTest::newRow("empty") << QByteArray() << "" << E::Utf8 << false << B::CrLf;
        QTest::newRow("UTF-8 with LF")
            << QByteArray("h\xc3\xa9\nx\n") << Chars(u"h\u00e9\nx\n") << E::Utf8 << false << B::Lf;
        // The literal is split after \xbf because 'a' is a hex digit: in one piece the escape
        // would swallow it. Other literals here are split for the same reason.
        QTest::newRow("UTF-8 BOM, CR") << QByteArray("\xef\xbb\xbf"
                                                     "a\rb")
                                       << "a\nb" << E::Utf8 << true << B::Cr;
        // The size must be given: without it QByteArray would stop at the first NUL. Two bytes of
        // mark and three units of two bytes make 8.
        QTest::newRow("UTF-16LE BOM") << QByteArray("\xff\xfe"
                                                    "a\0\r\0\n\0",
                                                    8)
                                      << "a\n"
                                      << E::Utf16LE << true << B::CrLf;
        QTest::newRow("UTF-16BE BOM") << QByteArray("\xfe\xff\0a\0\n", 6) << "a\n"
                                      << E::Utf16BE << true << B::Lf;
        // Every character lies below U+0100, so all 14 units have a NUL as their high byte, at the
        // odd offsets. That is what gives away UTF-16LE without a mark.
        QTest::newRow("UTF-16LE without a mark")
            << Utf16(QStringConverter::Utf16LE, Chars(u"hello\r\nw\u00f6rld\r\n"))
            << Chars(u"hello\nw\u00f6rld\n") << E::Utf16LE << false << B::CrLf;
        // The same sign for big-endian, with the NULs at even offsets: 00 BF 00 71 and so on.
        QTest::newRow("UTF-16BE without a mark")
            << Utf16(QStringConverter::Utf16BE, Chars(u"\u00bfqu\u00e9?\n"))
            << Chars(u"\u00bfqu\u00e9?\n") << E::Utf16BE << false << B::Lf;
        // The NULs lie at offsets 2 and 7, one even and one odd, so they show no byte order. E9
        // followed by 'f' is not UTF-8, which leaves Windows-1252. Ten bytes give 9 characters, as
        // CR LF becomes one.
        QTest::newRow("a few NULs are 8-bit")
            << QByteArray("ab\0cd\xe9"
                          "f\0\r\n",
                          10)
            << Chars(u"ab\0cd\u00e9f\0\n", 9) << E::Windows1252 << false << B::CrLf;
        // The size 16 takes in the literal's own closing NUL, in the bytes and in the text. The
        // length is thus even, with NULs at offsets 1, 3 and 15: three of eight units, too few for
        // UTF-16.
        QTest::newRow("NULs at odd offsets, but too few, are 8-bit")
            << QByteArray("a\0b\0 caf\xe9 caf\xe9\n", 16)
            << Chars(u"a\0b\0 caf\u00e9 caf\u00e9\n", 16) << E::Windows1252 << false << B::Lf;
        // Three of the four units would have a NUL high byte, but the last two bytes, 0D 0A, would
        // be the one character U+0A0D. As 8-bit text they are a line break.
        QTest::newRow("8-bit breaks after UTF-16-like text are UTF-8")
            << QByteArray("a\0b\0c\0\r\n", 8) << Chars(u"a\0b\0c\0\n", 7) << E::Utf8 << false
            << B::CrLf;
        // Four of the five units end in NUL, more than in the row above, yet C3 A9 is a valid
        // UTF-8 sequence and that decides.
        QTest::newRow("UTF-8 beyond ASCII is never UTF-16")
            << QByteArray("\xc3\xa9"
                          "a\0b\0c\0\n\0",
                          10)
            << Chars(u"\u00e9a\0b\0c\0\n\0", 9) << E::Utf8 << false << B::Lf;
        // Three bytes cannot be whole UTF-16 units, so FF FE is not taken as a mark here but read
        // as two characters.
        QTest::newRow("cut UTF-16 is single-byte")
            << QByteArray("\xff\xfe"
                          "a",
                          3)
            << Chars(u"\u00ff\u00fea") << E::Windows1252 << false << B::CrLf;
        QTest::newRow("invalid UTF-8 is Windows-1252")
            << QByteArray("\x93q\x94 \x80\r\n") << Chars(u"\u201cq\u201d \u20ac\n")
            << E::Windows1252 << false << B::CrLf;
        // E2 82 is the start of the euro sign, E2 82 AC. With its last byte gone the whole file is
        // read as Windows-1252, where 82 is U+201A.
        QTest::newRow("UTF-8 cut at the end") << QByteArray("a\xe2\x82") << Chars(u"a\u00e2\u201a")
                                              << E::Windows1252 << false << B::CrLf;
        QTest::newRow("U+FDD0 is UTF-8, a character like any other")
            << QByteArray("\xef\xb7\x90") << Chars(u"\ufdd0") << E::Utf8 << false << B::CrLf;
        QTest::newRow("U+2029 is a line break") << QByteArray("a\xe2\x80\xa9"
                                                              "b\n")
                                                << "a\nb\n"
                                                << E::Utf8 << false << B::ParagraphSeparator;
        // Breaks of all three kinds become '\n', but the format remembers only the first. The
        // mixture is lost on loading.
        QTest::newRow("first break decides") << QByteArray("a\nb\r\nc\r") << "a\nb\nc\n"
                                             << E::Utf8 << false << B::Lf;
        // The first CR is followed by another CR and so is a break of its own; the second joins
        // the LF. That makes two breaks, not three.
        QTest::newRow("CR before CR LF") << QByteArray("\r\r\n") << "\n\n"
                                         << E::Utf8 << false << B::Cr;
        // U+2028 does not count as a break, unlike U+2029, so the format falls back to CR LF.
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
        // A default DocumentFormat writes UTF-8 without a mark and with CR LF, as the bytes in
        // this table show.
        QTest::newRow("abc") << "abc" << QByteArray("abc\r\n");
        QTest::newRow("empty text") << "" << QByteArray("\r\n");
        // A text that ends in '\n' gets no second break, so saving a loaded file again does not
        // make it grow.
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

    // Texts that the wanted format can hold and that will be recognised again: the format must
    // come back as it was given.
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
        // Byte 81 also reads as U+0081 in Windows-1252, so Latin-1 can be kept. U+0080 is the
        // opposite case, in the next table.
        QTest::newRow("Latin-1") << Chars(u"\u0081\u00e9") << E::Latin1 << false << B::Lf
                                 << QByteArray("\x81\xe9\n");
        // The bytes 61 00 0A 00 have a NUL in both units, enough to be known as UTF-16LE, so no
        // mark is added.
        QTest::newRow("UTF-16LE without a mark")
            << "a" << E::Utf16LE << false << B::Lf << QByteArray("a\0\n\0", 4);
        QTest::newRow("UTF-16BE without a mark")
            << "ab" << E::Utf16BE << false << B::CrLf << QByteArray("\0a\0b\0\r\0\n", 8);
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

    // Where a single-byte encoding fails, the whole file goes to UTF-8 without a mark, and the
    // wanted line break is kept.
    void textThatWouldNotLoadBackIsWrittenAsUtf8_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        using E = TextEncoding;
        using B = LineBreak;
        // U+00E9 alone would fit as the byte E9, but one character without a byte moves all the
        // text: it is now C3 A9.
        QTest::newRow("CJK in Windows-1252") << Chars(u"\u00e9\u65e5") << E::Windows1252 << B::CrLf
                                             << QByteArray("\xc3\xa9\xe6\x97\xa5\r\n");
        QTest::newRow("euro in Latin-1")
            << Chars(u"\u20ac") << E::Latin1 << B::Lf << QByteArray("\xe2\x82\xac\n");
        // Here the text would fit; it is the break that has no byte in Windows-1252.
        QTest::newRow("U+2029 breaks in Windows-1252")
            << "a" << E::Windows1252 << B::ParagraphSeparator << QByteArray("a\xe2\x80\xa9");
        QTest::newRow("U+0080 in Latin-1 would read as a euro")
            << Chars(u"\u0080") << E::Latin1 << B::Lf << QByteArray("\xc2\x80\n");
        // The Windows-1252 bytes would be C3 A9, which is valid UTF-8 for U+00E9: one character
        // instead of two.
        QTest::newRow("Windows-1252 that would read as UTF-8")
            << Chars(u"\u00c3\u00a9") << E::Windows1252 << B::Lf
            << QByteArray("\xc3\x83\xc2\xa9\n");
        // FF FE 61 62 0D 0A is a mark and two whole units. Leaving off the final break would not
        // help, as four bytes are even as well.
        QTest::newRow("Windows-1252 that would read as UTF-16")
            << Chars(u"\u00ff\u00feab") << E::Windows1252 << B::CrLf
            << QByteArray("\xc3\xbf\xc3\xbe"
                          "ab\r\n");
    }
    void textThatWouldNotLoadBackIsWrittenAsUtf8() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        const EncodedDocument encoded = EncodeDocument(text, {encoding, false, lineBreak});
        QCOMPARE(encoded.Bytes, bytes);
        // The outer parentheses keep the commas within the braces from splitting the macro's
        // arguments.
        QCOMPARE(encoded.Format, (DocumentFormat{TextEncoding::Utf8, false, lineBreak}));
        // Loaded again, the file reads as the same text.
        QCOMPARE(DecodeDocument(encoded.Bytes).Text, text + QLatin1Char('\n'));
    }

    void aLoneSurrogateHalfIsWrittenAsAReplacementWhereItStands_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<QByteArray>("bytes");
        using E = TextEncoding;
        // Together the two make U+1F600, so rows can place the halves of one character apart or
        // side by side.
        const QChar high(0xD83D), low(0xDE00);
        QTest::newRow("inside a line")
            << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << E::Utf8
            << QByteArray("a\xef\xbf\xbd"
                          "b\n");
        // An encoder that kept the high half waiting across the break would join it to the low
        // one. Each must become EF BF BD on its own side.
        QTest::newRow("halves of a pair either side of a break")
            << QStringLiteral("a") + high + QStringLiteral("\n") + low << E::Utf8
            << QByteArray("a\xef\xbf\xbd\n\xef\xbf\xbd\n");
        QTest::newRow("high half at the end")
            << QStringLiteral("a") + high << E::Utf8 << QByteArray("a\xef\xbf\xbd\n");
        QTest::newRow("low half at the start") << low + QStringLiteral("a") << E::Utf8
                                               << QByteArray("\xef\xbf\xbd"
                                                             "a\n");
        QTest::newRow("pair kept")
            << QStringLiteral("a") + high + low << E::Utf8 << QByteArray("a\xf0\x9f\x98\x80\n");
        // Windows-1252 has a byte neither for the half nor for the U+FFFD that replaces it.
        QTest::newRow("Windows-1252 falls back to UTF-8")
            << QStringLiteral("a") + QChar(0xD800) << E::Windows1252
            << QByteArray("a\xef\xbf\xbd\n");
    }
    void aLoneSurrogateHalfIsWrittenAsAReplacementWhereItStands() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(QByteArray, bytes);
        const EncodedDocument encoded = EncodeDocument(text, {encoding, false, LineBreak::Lf});
        QCOMPARE(encoded.Bytes, bytes);
        QCOMPARE(encoded.Format, (DocumentFormat{TextEncoding::Utf8, false, LineBreak::Lf}));
    }

    // Qt reads a lone half from UTF-16 as it stands, so it is written back so.
    void aLoneSurrogateHalfStaysInUtf16() {
        const QString text = QStringLiteral("a") + QChar(0xD800);
        const DocumentFormat format{TextEncoding::Utf16LE, true, LineBreak::Lf};
        const EncodedDocument encoded = EncodeDocument(text, format);
        // D800 is stored low byte first as 00 D8. The size 8 is the mark and three units.
        QCOMPARE(encoded.Bytes, QByteArray("\xff\xfe"
                                           "a\0\0\xd8\n\0",
                                           8));
        QCOMPARE(DecodeDocument(encoded.Bytes).Text, text + QLatin1Char('\n'));
    }

    void aPairIsNeverCutBetweenSlices_data() {
        QTest::addColumn<int>("before");
        // The high half stands at index `before`. With 65535 it is the last unit of a block of
        // 65536 and its low half opens the next. With (1 << 20) - 2 the pair just fits before the
        // boundary, and 'y' comes after it.
        for (const int before : {65535, 65536 * 3 - 1, (1 << 20) - 1, (1 << 20) - 2})
            QTest::newRow(qPrintable(QString::number(before))) << before;
    }
    void aPairIsNeverCutBetweenSlices() {
        QFETCH(int, before);
        const QString text = QString(before, QLatin1Char('x')) + QStringLiteral("\U0001F600y");
        const DocumentFormat format{TextEncoding::Utf8, false, LineBreak::Lf};
        QByteArray joined;
        // The pieces are views handed over in order, so the callback copies each one. The call
        // returns an optional format, and QVERIFY checks that there is one.
        QVERIFY(EncodeDocumentPieces(text, format,
                                     [&](QByteArrayView piece) { joined.append(piece); }));
        QCOMPARE(joined, QByteArray(before, 'x') + QByteArray("\xf0\x9f\x98\x80y\n"));
    }

    // UTF-8 and UTF-16 can hold these texts, so the encoding stays and only a mark is added.
    // Single-byte encodings have no such way out and turn to UTF-8.
    void aFormatThatWouldReadBackOtherwiseGainsAMark_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextEncoding>("encoding");
        QTest::addColumn<LineBreak>("lineBreak");
        QTest::addColumn<QByteArray>("bytes");
        using E = TextEncoding;
        using B = LineBreak;
        // A first U+FEFF is itself EF BB BF and would be dropped as a mark on loading. Written
        // twice, the first is the mark and the second stays text.
        QTest::newRow("UTF-8 starting with U+FEFF")
            << Chars(u"\ufeffx") << E::Utf8 << B::Lf << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx\n");
        QTest::newRow("UTF-16LE starting with U+FEFF")
            << Chars(u"\ufeffx") << E::Utf16LE << B::Lf << QByteArray("\xff\xfe\xff\xfex\0\n\0", 8);
        // In big-endian order U+FFFE is FF FE, the mark of UTF-16LE.
        QTest::newRow("UTF-16BE starting with U+FFFE")
            << Chars(u"\ufffex") << E::Utf16BE << B::Lf << QByteArray("\xfe\xff\xff\xfe\0x\0\n", 8);
        // U+BBEF U+00BF is stored as EF BB BF 00, so without a mark of its own the file would open
        // as UTF-8.
        QTest::newRow("UTF-16LE starting with the bytes of the UTF-8 mark")
            << Chars(u"\ubbef\u00bf\u00e9") << E::Utf16LE << B::Lf
            << QByteArray("\xff\xfe\xef\xbb\xbf\0\xe9\0\n\0", 10);
        // Only CR and LF have a NUL high byte, two units of five, so nothing but a mark can show
        // that this is UTF-16.
        QTest::newRow("UTF-16 with too few NULs to be known")
            << Chars(u"\u65e5\u672c\u8a9e") << E::Utf16LE << B::CrLf
            << QByteArray("\xff\xfe\xe5\x65\x2c\x67\x9e\x8a\r\0\n\0", 12);
        // Without the mark the bytes would be 61 00 62 00 0D 00 63 0D: three of four units with a
        // NUL high byte and a CR among them, as in UTF-16LE.
        QTest::newRow("ASCII UTF-8 that looks like UTF-16")
            << Chars(u"a\0b\0\n\0c\n", 8) << E::Utf8 << B::Cr
            << QByteArray("\xef\xbb\xbf"
                          "a\0b\0\r\0c\r",
                          11);
    }
    void aFormatThatWouldReadBackOtherwiseGainsAMark() {
        QFETCH(QString, text);
        QFETCH(TextEncoding, encoding);
        QFETCH(LineBreak, lineBreak);
        QFETCH(QByteArray, bytes);
        const EncodedDocument encoded = EncodeDocument(text, {encoding, false, lineBreak});
        QCOMPARE(encoded.Bytes, bytes);
        QCOMPARE(encoded.Format, (DocumentFormat{encoding, true, lineBreak}));
        const DecodedDocument decoded = DecodeDocument(encoded.Bytes);
        // One row's text ends in a break already and gains none; the others gain one.
        QCOMPARE(decoded.Text, text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n'));
        QCOMPARE(decoded.Format, encoded.Format);
    }

    void aFinalBreakThatWouldMakeTheFileUtf16IsLeftOff() {
        // The bytes FF FE 0A 41 42 are five, an odd number, and so read as single-byte. A final LF
        // would make six, a UTF-16LE mark and two units. Leaving it off keeps both text and
        // format, so no turn to UTF-8 is needed.
        const QString text = Chars(u"\u00ff\u00fe\nAB");
        const DocumentFormat format{TextEncoding::Windows1252, false, LineBreak::Lf};
        const EncodedDocument encoded = EncodeDocument(text, format);
        QCOMPARE(encoded.Bytes, QByteArray("\xff\xfe\nAB"));
        QCOMPARE(encoded.Format, format);
        QCOMPARE(DecodeDocument(encoded.Bytes).Text, text);
        QCOMPARE(DecodeDocument(encoded.Bytes).Format, format);
    }

    void aLongTextComesInPiecesThatJoinToTheWhole() {
        QString text;
        for (int i = 0; i < 60000; ++i)
            text += QStringLiteral("line %1 caf\u00e9\n").arg(i);
        text += QString(300000, QLatin1Char('x')); // one line longer than a piece
        QByteArray joined;
        int pieces = 0;
        // The mark belongs to the whole, not to a piece: repeated in a later piece it would turn
        // up as U+FEFF inside the decoded text.
        const DocumentFormat format{TextEncoding::Utf16LE, true, LineBreak::CrLf};
        const std::optional<DocumentFormat> written =
            EncodeDocumentPieces(text, format, [&](QByteArrayView piece) {
                joined.append(piece);
                ++pieces;
            });
        QVERIFY(written);
        // Makes sure that the text really was split, or the joining would prove nothing.
        QVERIFY(pieces > 1);
        QCOMPARE(DecodeDocument(joined).Text, text + QLatin1Char('\n'));
        QCOMPARE(DecodeDocument(joined).Format, format);
    }

    // Piece boundaries inside a CR LF pair, inside a surrogate pair, between one-byte and
    // two-byte pieces: the bytes are those of the text held as one piece.
    void piecesCutAnywhereWriteTheBytesOfTheWholeText() {
        using E = TextEncoding;
        using B = LineBreak;
        // A fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator random(20261225);
        // These hold CR, which RandomText leaves out; only bytes are compared here, so they need
        // not load back. Cut every three units, the first text is split as a, b, CR and then LF,
        // c, d: right inside a break.
        QList<QString> texts = {Chars(u"ab\r\ncd\r\n\U0001F600\U0001F600x\U0001F600"),
                                Chars(u"\U0001F600\r\n\u00e9\u00e9\r\u65e5\n\U0001F600"),
                                Chars(u"x\U0001F600\n\u00ff\u00fe")};
        for (int round = 0; round < 60; ++round)
            texts.append(RandomText(random));
        // Set once a piece ends on a high half. Checked at the end, it shows that the cuts this
        // test is about did happen.
        bool pairCut = false;
        for (const QString& text : texts) {
            QString owned = text;
            owned.detach(); // the buffer's alone: Latin-1 parts become one-byte pieces
            // The empty text has size 0, so the piece size is held at 1 or more.
            const TextBuffer whole(text, qMax<qsizetype>(1, text.size()));
            for (const qsizetype pieceSize : {1, 2, 3, 5}) {
                // The sizes are all different, so `owned` is moved from only once for each text.
                const TextBuffer cut(pieceSize == 3 ? std::move(owned) : text, pieceSize);
                cut.ForEachPiece(0, cut.Length(), [&](QStringView piece) {
                    pairCut |= piece.back().isHighSurrogate();
                });
                for (const E encoding :
                     {E::Utf8, E::Utf16LE, E::Utf16BE, E::Windows1252, E::Latin1})
                    for (const B lineBreak : {B::CrLf, B::Lf, B::ParagraphSeparator}) {
                        const DocumentFormat format{encoding, false, lineBreak};
                        QByteArray expected, written;
                        const auto wholeFormat = EncodeDocumentPieces(
                            whole, format, [&](QByteArrayView piece) { expected.append(piece); });
                        const auto cutFormat = EncodeDocumentPieces(
                            cut, format, [&](QByteArrayView piece) { written.append(piece); });
                        const QString context = QStringLiteral("pieces of %1: ").arg(pieceSize) +
                                                Describe(text, format, expected);
                        // Both results are optional and may be empty, but then for the cut and the
                        // whole text alike. The bytes are compared only when a format came back.
                        QVERIFY2(cutFormat == wholeFormat, qPrintable(context));
                        QVERIFY2(!cutFormat || written == expected, qPrintable(context));
                    }
            }
        }
        QVERIFY(pairCut);
    }

    void randomTextLoadsBackAsWrittenInEveryFormat() {
        using E = TextEncoding;
        using B = LineBreak;
        QRandomGenerator random(20261222);
        int omitted = 0;
        int fellBack = 0;
        int utf16WithoutMark = 0;
        // Each text is saved in 32 formats: three Unicode encodings with and without a mark and
        // two single-byte ones without, each with four breaks.
        for (int round = 0; round < 400; ++round) {
            const QString text = RandomText(random);
            for (const E encoding : {E::Utf8, E::Utf16LE, E::Utf16BE, E::Windows1252, E::Latin1})
                for (const bool mark : {false, true})
                    for (const B lineBreak : {B::CrLf, B::Lf, B::Cr, B::ParagraphSeparator}) {
                        if (mark && IsSingleByte(encoding))
                            continue;
                        const DocumentFormat format{encoding, mark, lineBreak};
                        const EncodedDocument encoded = EncodeDocument(text, format);
                        const DocumentFormat& written = encoded.Format;
                        const DecodedDocument decoded = DecodeDocument(encoded.Bytes);
                        const QString context = QStringLiteral("round %1: ").arg(round) +
                                                Describe(text, format, encoded.Bytes);
                        // Goes by the encoding written, not the one asked for: a text moved to
                        // UTF-8 has its lone halves replaced.
                        const QString expected = AsLoaded(text, written.Encoding == E::Utf16LE ||
                                                                    written.Encoding == E::Utf16BE);
                        // True when the final break was left off because it would have changed how
                        // the file reads.
                        const bool withoutBreak = decoded.Text + QLatin1Char('\n') == expected;
                        omitted += withoutBreak;
                        fellBack += written.Encoding != encoding;
                        utf16WithoutMark += written.Encoding != E::Utf8 &&
                                            !IsSingleByte(written.Encoding) &&
                                            !written.ByteOrderMark;
                        QVERIFY2(decoded.Text == expected || withoutBreak, qPrintable(context));
                        // Unicode encodings must be kept; only a single-byte one may change, and
                        // only to UTF-8.
                        QVERIFY2(written.Encoding == encoding ||
                                     (IsSingleByte(encoding) && written.Encoding == E::Utf8),
                                 qPrintable(context));
                        // A plain comparison would be too strict: Latin-1 reads as Windows-1252,
                        // and pure ASCII reads as UTF-8.
                        QVERIFY2(
                            SameEncoding(written.Encoding, decoded.Format.Encoding, encoded.Bytes),
                            qPrintable(context));
                        // The break is kept as asked. A mark may be added but not dropped.
                        QVERIFY2(written.Break == lineBreak && (written.ByteOrderMark || !mark),
                                 qPrintable(context));
                        QVERIFY2(decoded.Format.ByteOrderMark == written.ByteOrderMark,
                                 qPrintable(context));
                        // If the break left off was the only one, decoding finds none and reports
                        // CR LF, whatever was asked for.
                        QVERIFY2(withoutBreak || decoded.Format.Break == written.Break,
                                 qPrintable(context));
                        // Saved again unedited, the file stays as it is; but a file left
                        // with no line break at all has lost its convention, and may gain a
                        // CR LF.
                        QVERIFY2((withoutBreak && !decoded.Text.contains(QLatin1Char('\n'))) ||
                                     EncodeDocument(decoded.Text, decoded.Format).Bytes ==
                                         encoded.Bytes,
                                 qPrintable(context));
                    }
        }
        qInfo("%d final breaks left off, %d texts written as UTF-8, %d as UTF-16 without a mark",
              omitted, fellBack, utf16WithoutMark);
        // Guards the generator: if no text stayed in UTF-16 without a mark, guessing the encoding
        // would go untested. The other two counts are only reported.
        QVERIFY(utf16WithoutMark > 0);
    }

    // All byte values but CR and LF must come back, the unassigned 81 and 9D among them. Those two
    // are left out because loading turns a CR into '\n'; the one LF at the end sets the break and
    // keeps saving from adding another.
    void everyByteSurvivesTheSingleByteEncoding() {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            if (b != '\r' && b != '\n')
                all.append(char(b));
        all.append('\n');
        const DecodedDocument decoded = DecodeDocument(all);
        // The byte 80 straight after 7F continues no sequence, so the bytes cannot be UTF-8.
        QCOMPARE(decoded.Format.Encoding, TextEncoding::Windows1252);
        QCOMPARE(EncodeDocument(decoded.Text, decoded.Format).Bytes, all);
    }
};

// Runs without an application object; the conversions tested here need no event loop.
QTEST_APPLESS_MAIN(tst_DocumentFormat)
#include "tst_DocumentFormat.moc"
