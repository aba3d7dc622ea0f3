/*
 * Checks that DecodeDocumentInBlocks, fed a file in chunks, gives the same text and format as
 * DecodeDocument does on the whole file. Blocks serves a byte array in chunks of a chosen size,
 * InBlocks decodes it into a fresh TextBuffer, and the tests take the whole-file decoder as the
 * reference. Fixed rows and seeded random bytes put characters and line breaks across the ends of
 * chunks. Two further tests look at cost: how often the source is rewound, and how the buffer
 * stores characters up to U+00FF.
 */
#include "files/DocumentFormat.h"
#include "text/TextBuffer.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

namespace {

// Bytes handed out in blocks of a fixed size, counting how often they are read from the start.
class Blocks : public ByteBlocks {
public:
    Blocks(QByteArray bytes, qsizetype size) : bytes(std::move(bytes)), size(size) {}
    void Rewind() override {
        at = 0;
        ++rewinds;
    }
    // The view points into the bytes member, so it holds only while this object lives. Once all
    // bytes are handed out the length comes to zero, and the view stays empty on further calls
    // until Rewind.
    QByteArrayView Next() override {
        const QByteArrayView block =
            QByteArrayView(bytes).sliced(at, qMin(size, bytes.size() - at));
        at += block.size();
        return block;
    }
    int rewinds = 0;

private:
    QByteArray bytes;
    // Must be above zero, or Next would hand out empty blocks before the end.
    qsizetype size;
    qsizetype at = 0;
};

struct Decoded {
    QString Text;
    DocumentFormat Format;
    QString Fault; // of the buffer's tree
};

// Makes a new source and a new buffer on each call, so no result depends on an earlier decoding.
// pieceSize goes to the buffer and is independent of size, so the ends of pieces and of blocks can
// fall in different places.
Decoded InBlocks(const QByteArray& bytes, qsizetype size, qsizetype pieceSize = 4096) {
    Blocks blocks(bytes, size);
    TextBuffer buffer(QString(), pieceSize);
    Decoded decoded;
    decoded.Format = DecodeDocumentInBlocks(blocks, buffer);
    decoded.Text = buffer.Text();
    decoded.Fault = buffer.StructureFault();
    return decoded;
}

QByteArray Encoded(QStringConverter::Encoding encoding, QStringView text) {
    // Without a flag asking for it the encoder writes no byte-order mark. Callers that want one
    // add it as bytes or as a leading U+FEFF.
    QStringEncoder encoder(encoding);
    return encoder(text);
}

// Bytes made of the pieces that decoding must not cut: multi-byte characters, CR LF, marks,
// surrogate pairs, and bytes that make UTF-8 fail late.
QByteArray RandomBytes(QRandomGenerator& random) {
    // The NUL has its length given, because a plain literal would end at it and add nothing.
    static const QList<QByteArray> utf8 = {"a",
                                           "Z",
                                           " ",
                                           "\t",
                                           "\n",
                                           "\r",
                                           "\r\n",
                                           QByteArray("\0", 1),
                                           "\xc3\xa9",
                                           "\xe2\x82\xac",
                                           "\xf0\x9f\x98\x80",
                                           "\xe2\x80\xa9",
                                           "\xef\xbb\xbf",
                                           "\xef\xb7\x90"};
    // After a complete character none of these can end valid UTF-8: 0xC3 opens a sequence that is
    // never finished, 0x80, 0x81 and 0x9D continue nothing, and 0xFF does not occur in UTF-8.
    static const QList<QByteArray> spoilers = {"\xff", "\x80", "\xc3", "\x81", "\x9d"};
    static const QList<QString> wide = {QStringLiteral("a"),      QStringLiteral("\r\n"),
                                        QStringLiteral("\n"),     QStringLiteral("\u00e9"),
                                        QStringLiteral("\u4e00"), QString::fromUcs4(U"\U0001F600"),
                                        QStringLiteral("\u2029"), QString(QChar(0xD800))};
    // The upper bound is exclusive, so this is 1 to 39 elements. They are not bytes: one element
    // can take up to four.
    const int length = int(random.bounded(1, 40));
    QByteArray bytes;
    switch (random.bounded(4)) {
    case 0: // UTF-8, perhaps spoilt late
        for (int i = 0; i < length; ++i)
            bytes += utf8[random.bounded(int(utf8.size()))];
        if (random.bounded(2))
            bytes += spoilers[random.bounded(int(spoilers.size()))];
        break;
    case 1:
    case 2: { // UTF-16, with or without a mark, perhaps cut short
        QString text;
        for (int i = 0; i < length; ++i)
            text += wide[random.bounded(int(wide.size()))];
        const auto encoding =
            random.bounded(2) ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        if (random.bounded(2))
            text.prepend(QChar(0xFEFF));
        bytes = Encoded(encoding, text);
        // One time in four the last code unit loses its second byte, which leaves an odd length.
        if (random.bounded(4) == 0)
            bytes.chop(1);
        break;
    }
    default: // any bytes
        for (int i = 0; i < length; ++i)
            bytes += char(random.bounded(256));
    }
    return bytes;
}

QString Described(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

class tst_DocumentBlocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void blocksDecodeAsTheWholeFile_data();
    void blocksDecodeAsTheWholeFile();
    void randomBytesDecodeAsTheWholeFile();
    void validUtf8IsReadOnce();
    void latin1TextIsHeldOneByteACharacter_data();
    void latin1TextIsHeldOneByteACharacter();
};

void tst_DocumentBlocks::blocksDecodeAsTheWholeFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("ASCII with CR LF") << QByteArray("one\r\ntwo\r\nthree");
    QTest::newRow("a CR alone, then CR LF") << QByteArray("a\rb\r\nc\r");
    // With blocks of 3 bytes, the first ends in a CR and the second opens with its LF.
    QTest::newRow("CR LF across every boundary") << QByteArray("\r\n\r\n\r\n\r\n\r\n\r\n");
    QTest::newRow("LF first") << QByteArray("a\nb\r\nc");
    QTest::newRow("UTF-8 of every length") << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80x");
    QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf\xc3\xa9\r\n");
    QTest::newRow("UTF-8 paragraph separator") << QByteArray("a\xe2\x80\xa9z\n");
    QTest::newRow("UTF-8 cut short at the end") << QByteArray("abc\xe2\x82");
    QTest::newRow("UTF-8 spoilt at the end") << QByteArray("caf\xc3\xa9 and \xe9");
    QTest::newRow("U+FDD0 in UTF-8") << QByteArray("a\xef\xb7\x90z");
    QTest::newRow("bytes Windows-1252 lacks") << QByteArray("a\x81\x8d\x8f\x90\x9d\xff");
    QTest::newRow("UTF-16LE with a mark")
        << QByteArray("\xff\xfe") + Encoded(QStringConverter::Utf16LE, u"h\u00e9\r\n\U0001F600");
    QTest::newRow("UTF-16BE with a mark")
        << QByteArray("\xfe\xff") + Encoded(QStringConverter::Utf16BE, u"x\ny\U0001F600z");
    QTest::newRow("UTF-16LE without a mark")
        << Encoded(QStringConverter::Utf16LE, u"hello\r\nw\u00f6rld\r\n");
    // The literal is split so that the letter a is not taken as another hex digit of \xfe. The
    // length is given because of the NULs: two bytes of mark and five of text.
    QTest::newRow("UTF-16 of an odd length") << QByteArray("\xff\xfe"
                                                           "a\0b\0c",
                                                           7);
    QTest::newRow("NULs that are not UTF-16") << QByteArray("a\0b\0\xc3\xa9\0", 7);
    // Blocks of 4096 bytes that end in a CR, before an LF and before other text.
    const QByteArray run(4095, 'x');
    // The first CR is byte 4096, the last of its block, and its LF opens the next block.
    QTest::newRow("CR LF cut by a block's end") << run + "\r\n" + run + "\r\ny";
    // The first block ends in a CR followed by y. The second is y, 4094 letters and a CR, and the
    // third opens with a CR LF of its own, so that CR must stay a break by itself.
    QTest::newRow("a CR alone at a block's end") << run + "\ry" + run.left(4094) + "\r\r\n";
    QTest::newRow("a CR at a block's end, U+2029 after")
        << run + "\r\xe2\x80\xa9" + run + "\xc3\xa9\r";
    // ASCII, Latin-1 and wider blocks one after another, each decoded as what it holds.
    const QByteArray ascii(4096, 'a');
    // In blocks of 4096 the four blocks hold, in turn, plain ASCII, 0x80, then 0xE9 0xFF, and last
    // 0x9C.
    QTest::newRow("Windows-1252 blocks, with and without 0x80-0x9F")
        << ascii + ascii.left(4000) + "\x80\xe9\r" + ascii + "\r\n\xe9\xff" + ascii + "\x9c\n";
    QTest::newRow("UTF-8 blocks of ASCII, Latin-1 and beyond")
        << ascii + "\r\n" + ascii.left(4000) + "\xc3\xa9" + ascii + "\xe2\x82\xac" + ascii +
               "\xf0\x9f\x98\x80\r";
    // The first two blocks of 4096 are ASCII. The 0xE9 at offset 8193 is followed by a letter,
    // which UTF-8 does not allow, so the third block is the first to show the encoding.
    QTest::newRow("Latin-1 shown by the last block")
        << ascii + "\r" + ascii + "\xe9" + ascii + "\x81";
}

void tst_DocumentBlocks::blocksDecodeAsTheWholeFile() {
    QFETCH(QByteArray, bytes);
    const DecodedDocument whole = DecodeDocument(bytes);
    // Sizes 1 to 7 cut characters and CR LF pairs, 4096 is the size the longer rows are built
    // around, and 1 << 20 takes each row in one block.
    for (qsizetype size : {1, 2, 3, 4, 5, 7, 4096, 1 << 20}) {
        const Decoded decoded = InBlocks(bytes, size);
        QCOMPARE(decoded.Text, whole.Text);
        QVERIFY(decoded.Format == whole.Format);
        QCOMPARE(decoded.Fault, QString());
    }
}

void tst_DocumentBlocks::randomBytesDecodeAsTheWholeFile() {
    // The fixed seed makes a failing round come back on the next run.
    QRandomGenerator random(17);
    for (int round = 0; round < 3000; ++round) {
        const QByteArray bytes = RandomBytes(random);
        const DecodedDocument whole = DecodeDocument(bytes);
        const qsizetype size = random.bounded(1, 9);
        // Blocks have 1 to 8 bytes and pieces a size of 2 to 5, so even these short inputs span
        // several of them.
        const Decoded decoded = InBlocks(bytes, size, random.bounded(2, 6));
        QVERIFY2(decoded.Text == whole.Text && decoded.Format == whole.Format &&
                     decoded.Fault.isEmpty(),
                 qPrintable(Described(bytes) + QStringLiteral(" in blocks of ") +
                            QString::number(size)));
    }
}

void tst_DocumentBlocks::validUtf8IsReadOnce() {
    // One pass to choose the encoding from the first bytes, one to decode.
    Blocks blocks(QByteArray(100000, 'a') + "\xc3\xa9\r\n", 4096);
    TextBuffer buffer;
    const DocumentFormat format = DecodeDocumentInBlocks(blocks, buffer);
    QVERIFY(format == (DocumentFormat{TextEncoding::Utf8, false, LineBreak::CrLf}));
    // The 100000 letters are followed by an é of two bytes and a CR LF. Each of the two counts as
    // one character, so 100004 bytes give 100002.
    QCOMPARE(buffer.Length(), 100002);
    QCOMPARE(blocks.rewinds, 2);
}

void tst_DocumentBlocks::latin1TextIsHeldOneByteACharacter_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wider"); // holds a character beyond Latin-1
    const QByteArray ascii(10000, 'a');
    QTest::newRow("ASCII") << ascii + "\r\n" + ascii << false;
    QTest::newRow("Latin-1 in UTF-8") << ascii + "\xc3\xa9\n" + ascii << false;
    // 0xE9 followed by 0xFF is not valid UTF-8, so the bytes are read as Windows-1252, which gives
    // both the same code points as Latin-1.
    QTest::newRow("Windows-1252 without 0x80-0x9F") << ascii + "\xe9\xff" + ascii << false;
    QTest::newRow("Latin-1 in UTF-16")
        << Encoded(QStringConverter::Utf16LE, u"\ufeffab\u00e9") << false;
    QTest::newRow("beyond Latin-1 in UTF-8") << ascii + "\xe2\x82\xac" + ascii << true;
    // Windows-1252 maps 0x80 to U+20AC, so a single byte in the file needs a wide character in
    // memory.
    QTest::newRow("beyond Latin-1 in Windows-1252") << ascii + "\x80\xe9" + ascii << true;
}

// Latin-1 characters take a byte each in the buffer, however the file wrote them; only the
// piece that holds a wider character is UTF-16.
void tst_DocumentBlocks::latin1TextIsHeldOneByteACharacter() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wider);
    for (qsizetype size : {qsizetype(4096), qsizetype(1) << 20}) {
        Blocks blocks(bytes, size);
        TextBuffer buffer;
        DecodeDocumentInBlocks(blocks, buffer);
        QCOMPARE(buffer.Text(), DecodeDocument(bytes).Text);
        qsizetype heldWide = 0;
        bool wideWithoutCause = false;
        buffer.ForEachPiece(0, buffer.Length(), [&](PieceView piece) {
            if (piece.IsLatin1())
                return;
            heldWide += piece.size();
            bool cause = false;
            for (qsizetype i = 0; i < piece.size(); ++i)
                cause = cause || piece.at(i).unicode() > 0xFF;
            // Once set it stays set, so one wide piece made only of Latin-1 characters is enough
            // to fail the test.
            wideWithoutCause = wideWithoutCause || !cause;
        });
        QVERIFY(!wideWithoutCause);
        QCOMPARE(heldWide > 0, wider);
        // Each row has at most one character beyond Latin-1, so no more than one piece's worth of
        // text may be wide.
        QVERIFY(heldWide <= buffer.PieceSize());
    }
}

// Needs no GUI, only a core application. The moc output is included below because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(tst_DocumentBlocks)
#include "tst_DocumentBlocks.moc"
