/*
 * Drives the main window through loading and saving a file and compares the bytes on disk before
 * and after. Each test gets a new harness and window from init, and most go through LoadAndSave,
 * which can also report the text shown in between. The wanted bytes come from fixture rows or from
 * two models of the line break rules: Expected works on a list of text and break pieces,
 * ExpectedOfBytes on raw single-byte text. Random inputs use fixed seeds, so a failure can be
 * repeated.
 */
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"

#include <QDir>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>

// Loading a file and saving it without edits gives back its bytes. Two exceptions, because in
// memory a line break is one character: a file without a final line break gains one, and a file
// whose line breaks are mixed is written with its first one throughout. Line breaks are CR LF,
// LF, CR and, in the Unicode encodings, U+2029.
class tst_DocumentFidelity : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    // Set by init from the reference that Create returns. It is not deleted here and must not be
    // used once cleanup has reset harness.
    frmMainForm* w = nullptr;

    // The environment variable names the folder that contains documents. If it is unset, the path
    // is relative to the working directory.
    static QString Fixture(const QString& name) {
        return QDir(qEnvironmentVariable("TYLORAN_TEST_FIXTURES"))
            .filePath(QStringLiteral("documents/") + name);
    }

    // Loads the bytes from a file of the temporary folder and saves them unedited.
    QByteArray LoadAndSave(const QByteArray& bytes, QString* shown = nullptr) {
        // The same name is used each time, so every call writes over the file that the previous
        // one saved.
        const QString path = harness->WriteFile(QStringLiteral("doc.txt"), bytes);
        w->LoadDocument(path, QStringLiteral("doc.txt"));
        // The placeholder returned on a failed load ends in neither CR nor LF, so it cannot equal
        // expected bytes that end in a break. shown is left untouched in that case.
        if (w->document().FullPathToFile() != path || w->document().IsModified())
            return QByteArrayLiteral("<not loaded>");
        if (shown)
            *shown = w->txtClientArea->Text();
        // The document is unmodified at this point, yet the save has to write the file: the rows
        // that gain a final break depend on it.
        w->mnuSave_Click();
        return ReadBytes(path);
    }

    // Either text or one line break. Where Break is 0 or more, Expected and Raw ignore Text.
    struct Piece {
        QString Text;
        int Break = -1; // index into Breaks, or -1 for text
    };
    // The order matters. RandomPieces relies on 1 being LF, 2 being CR and U+2029 coming last, and
    // Expected falls back to index 0, CR LF, for text without a break.
    static inline const QStringList Breaks = {QStringLiteral("\r\n"), QStringLiteral("\n"),
                                              QStringLiteral("\r"),
                                              QString(QChar::ParagraphSeparator)};

    // The bytes the saved file must hold: every break as the first one, and one at the end.
    static QString Expected(const QList<Piece>& pieces, bool inMemory) {
        int first = 0;
        for (const Piece& p : pieces)
            if (p.Break >= 0) {
                first = p.Break;
                break;
            }
        QString text;
        for (const Piece& p : pieces)
            text += p.Break < 0 ? p.Text : inMemory ? QStringLiteral("\n") : Breaks[first];
        // Only the file gains a final break, not the text in memory. The pieces a, LF, b, CR, c
        // give "a\nb\nc" in memory and "a\nb\nc\n" in the file, while an empty list gives an empty
        // text and a file of one CR LF.
        if (!inMemory && (pieces.isEmpty() || pieces.last().Break < 0))
            text += Breaks[first];
        return text;
    }

    // The text as first written to disk, with each break as it was drawn. Expected differs in
    // making them all the same.
    static QString Raw(const QList<Piece>& pieces) {
        QString raw;
        for (const Piece& p : pieces)
            raw += p.Break < 0 ? p.Text : Breaks[p.Break];
        return raw;
    }

    static QList<Piece> RandomPieces(QRandomGenerator& random, bool paragraphSeparators) {
        // U+2028 and U+0085 are here because they must stay ordinary text and not be taken for
        // line breaks. U+FEFF must survive too, wherever it is not the file's own mark.
        static const QStringList characters = {
            QStringLiteral("a"),    QStringLiteral("Z"),         QStringLiteral(" "),
            QStringLiteral("\t"),   QString(QChar(0)),           QString(QChar(0x00A0)),
            QString(QChar(0x2028)), QString(QChar(0x0085)),      QString(QChar(0xFEFF)),
            QString(QChar(0x00E9)), QString(QChar(0x20AC)),      QString(QChar(0x65E5)),
            QString(QChar(0xFFFC)), QStringLiteral("\U0001F600")};
        QList<Piece> pieces;
        const int count = int(random.bounded(40));
        for (int i = 0; i < count; ++i) {
            if (random.bounded(4) == 0) {
                // Without paragraph separators the draw stops at 2, which leaves out U+2029.
                int kind = int(random.bounded(paragraphSeparators ? 4 : 3));
                // A CR followed by an LF would be one CR LF break.
                if (kind == 1 && !pieces.isEmpty() && pieces.last().Break == 2)
                    kind = 0;
                // Where an LF after a CR was turned into kind 0, the file holds CR CR LF. That
                // still reads as two breaks, so the pieces and the loaded text agree.
                pieces.append({QString(), kind});
            } else {
                pieces.append({characters[int(random.bounded(qsizetype(characters.size())))]});
            }
        }
        return pieces;
    }

    static QByteArray Encoded(QStringConverter::Encoding encoding, bool bom, const QString& text) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        // The mark is put in front as bytes, apart from the text, so a text that itself starts
        // with U+FEFF yields two marks, of which the second is content.
        const QByteArray mark = encoding == QStringConverter::Utf8      ? QByteArray("\xef\xbb\xbf")
                                : encoding == QStringConverter::Utf16LE ? QByteArray("\xff\xfe")
                                                                        : QByteArray("\xfe\xff");
        const QByteArray body = encoder(text);
        return (bom ? mark : QByteArray()) + body;
    }

    // Single-byte text: breaks are the bytes CR LF, LF and CR.
    static QByteArray ExpectedOfBytes(const QByteArray& bytes) {
        // There is one segment from the start, so last() is valid even when the first byte is a
        // break or there are no bytes.
        QList<QByteArray> segments{QByteArray()};
        QByteArray first;
        bool endsWithBreak = false;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            QByteArray lineBreak;
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                lineBreak = QByteArrayLiteral("\r\n");
            else if (bytes[i] == '\r' || bytes[i] == '\n')
                lineBreak = QByteArray(1, bytes[i]);
            // Set anew for each byte or break, so after the loop it tells whether the input ended
            // in a break. For empty input it stays false.
            endsWithBreak = !lineBreak.isEmpty();
            if (lineBreak.isEmpty()) {
                segments.last().append(bytes[i]);
                continue;
            }
            if (first.isEmpty())
                first = lineBreak;
            // Steps over the LF of a CR LF, which would otherwise count as a second break. For a
            // single byte it adds nothing.
            i += lineBreak.size() - 1;
            segments.append(QByteArray());
        }
        if (first.isEmpty())
            first = QByteArrayLiteral("\r\n");
        // For "a\rb\r\nc" the segments are a, b and c and the first break is CR, so the result is
        // "a\rb\rc\r". Empty input gives one CR LF.
        QByteArray expected = segments.join(first);
        if (!endsWithBreak)
            expected += first;
        return expected;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no row sees the window
    // state of another.
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // Checked before the reset, since Platform belongs to the harness.
        QVERIFY2(harness->Platform.ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void aFixtureComesBackAsItWasLoaded_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("shown");
        // Empty can stand for "unchanged" because no row expects an empty file: even empty.txt is
        // saved with a line break.
        QTest::addColumn<QByteArray>("saved"); // empty: the fixture's own bytes
        const auto same = [](const char* name, const QString& shown) {
            QTest::newRow(name) << QString::fromLatin1(name) << shown << QByteArray();
        };
        const auto changed = [](const char* name, const QString& shown, const QByteArray& saved) {
            QTest::newRow(name) << QString::fromLatin1(name) << shown << saved;
        };
        // Reads up to the first NUL, so the rows whose text contains NULs build their strings with
        // an explicit length instead.
        const auto u = [](const char16_t* text) { return QString::fromUtf16(text); };
        same("utf8-lf.txt", u(u"h\u00e9llo w\u00f6rld\nzweite Zeile\n"));
        same("utf8-bom-crlf.txt", u(u"Gr\u00fc\u00dfe\nzwei\n"));
        // The first mark belongs to the encoding and is not shown. The second is a character of
        // the text.
        same("utf8-bom-twice.txt", QChar(0xFEFF) + QStringLiteral("x\n"));
        same("utf16le-bom.txt", u(u"Hi\n\u20ac \U0001F600\n"));
        same("utf16be-bom.txt", u(u"Hi\n\u65e5\u672c\n"));
        same("utf16le-no-bom.txt", u(u"hello\nw\u00f6rld\n"));
        same("utf16be-no-bom.txt", u(u"Hi\nthere \u00e7a va\n"));
        // Odd in length, so not UTF-16; a final LF would make it so.
        same("ff-fe-odd-lf.txt", u(u"\u00ff\u00fe\nAB"));
        // Split after \x02 because c, a and f would be read as further hex digits. The length of
        // 20 keeps the NULs in.
        same("nuls-in-8-bit.txt", QString::fromLatin1("REC\x01\0\x02"
                                                      "caf\xe9 \0\0ok\nend\n",
                                                      20));
        same("nuls-at-odd-offsets.txt",
             QStringView(u"x\0y\0 r\u00e9sum\u00e9 \u201cok\u201d\n", 17).toString());
        same("latin1.txt", u(u"caf\u00e9 na\u00efve \u00a0\u00ff\n"));
        same("cp1252.txt", u(u"\u201cquoted\u201d \u20ac 5\n"));
        same("cp1252-undefined-bytes.txt", u(u"\u0081\u008d\u008f\u0090\u009d\n"));
        same("invalid-utf8.txt", u(u"ok \u00c3( bad \u00e2\u201a\n"));
        same("overlong-utf8.txt", u(u"\u00c0\u00af\n"));
        // The bytes ED A0 80 would be a surrogate, which UTF-8 forbids, so each is shown as a
        // Windows-1252 character, 0x80 as the euro sign.
        same("utf8-surrogate.txt", u(u"\u00ed\u00a0\u20ac\n"));
        same("nbsp-u2028.txt", u(u"a\u00a0b\u2028c\u0085d\n"));
        // U+2029 is a break here: it becomes a newline in memory and has to be written back as
        // U+2029.
        same("u2029.txt", QStringLiteral("a\nb\n"));
        same("noncharacter-fdd0.txt", u(u"a\ufdd0b\n"));
        same("lf.txt", QStringLiteral("one\ntwo\n"));
        same("crlf.txt", QStringLiteral("one\ntwo\n"));
        same("cr.txt", QStringLiteral("one\ntwo\n"));
        same("blank-lines-lf.txt", QStringLiteral("\n\n\na\n\n"));
        changed("nul.txt", QString::fromLatin1("a\0b\0\n\0", 6), QByteArray("a\0b\0\r\n\0\r\n", 9));
        // Five bytes plus CR LF are seven, still odd, so the saved file is again not UTF-16 when
        // read. In ff-fe-odd-lf.txt a single LF would turn five bytes into six, which is why that
        // row expects no final break to be added.
        changed("utf16le-odd-length.txt",
                QString::fromLatin1("\xff\xfe"
                                    "A\0B",
                                    5),
                QByteArray("\xff\xfe"
                           "A\0B\r\n",
                           7));
        // The unfinished sequence makes the whole file Windows-1252. Its two bytes are shown as
        // two characters and saved as they were.
        changed("utf8-cut-at-end.txt", u(u"ends in \u00e2\u201a"),
                QByteArray("ends in \xe2\x82\r\n"));
        changed("mixed-crlf-first.txt", QStringLiteral("a\nb\nc\nd\n"),
                QByteArray("a\r\nb\r\nc\r\nd\r\n"));
        changed("mixed-lf-first.txt", QStringLiteral("a\nb\nc"), QByteArray("a\nb\nc\n"));
        // Two breaks are shown, a CR and a CR LF. The first is a CR, so the second loses its LF on
        // saving.
        changed("mixed-cr-then-crlf.txt", QStringLiteral("\n\n"), QByteArray("\r\r"));
        changed("empty.txt", QString(), QByteArray("\r\n"));
        changed("utf8-bom-only.txt", QString(), QByteArray("\xef\xbb\xbf\r\n"));
        changed("no-final-break.txt", QStringLiteral("abc"), QByteArray("abc\r\n"));
        changed("no-final-break-lf.txt", QStringLiteral("one\ntwo"), QByteArray("one\ntwo\n"));
    }
    void aFixtureComesBackAsItWasLoaded() {
        QFETCH(QString, fixture);
        QFETCH(QString, shown);
        QFETCH(QByteArray, saved);
        const QByteArray original = ReadBytes(Fixture(fixture));
        // An empty read means the fixture is missing, except for the one fixture that is meant to
        // be empty.
        QVERIFY2(!original.isEmpty() || fixture == QLatin1String("empty.txt"), "fixture missing");
        QString text;
        const QByteArray once = LoadAndSave(original, &text);
        QCOMPARE(text, shown);
        QCOMPARE(once, saved.isEmpty() ? original : saved);
        // A second round changes nothing more: the file no longer grows.
        QCOMPARE(LoadAndSave(once), once);
    }

    void anEditedUtf16FileWithoutAMarkStaysSo_data() {
        QTest::addColumn<int>("encoding");
        QTest::newRow("little-endian") << int(QStringConverter::Utf16LE);
        QTest::newRow("big-endian") << int(QStringConverter::Utf16BE);
    }
    void anEditedUtf16FileWithoutAMarkStaysSo() {
        QFETCH(int, encoding);
        QStringEncoder encoder{QStringConverter::Encoding(encoding)};
        const QString path = harness->LoadFile(QStringLiteral("doc.txt"),
                                               encoder(QStringLiteral("hello\r\nw\u00f6rld\r\n")));
        const qsizetype end = w->txtClientArea->Text().size();
        w->txtClientArea->SetSelection(end, end);
        QTest::keyClick(w->txtClientArea, Qt::Key_Exclam);
        QVERIFY(w->document().IsModified());
        w->mnuSave_Click();
        // The ! stands on a last line without a break, so the save adds CR LF after it. The
        // encoder writes no mark, so the comparison also fails if the save adds one.
        QCOMPARE(ReadBytes(path),
                 QByteArray(encoder(QStringLiteral("hello\r\nw\u00f6rld\r\n!\r\n"))));
    }

    void randomBytesComeBackWithTheirLineBreaksOneConvention() {
        QRandomGenerator random(20261222);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes;
            // Can be 0, so the empty file is among the inputs.
            const int size = int(random.bounded(120));
            for (int i = 0; i < size; ++i)
                bytes.append(random.bounded(5) == 0 ? "\r\n"[random.bounded(2)]
                                                    : char(random.bounded(256)));
            // A leading UTF-16 byte-order mark would make other text of them.
            if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))
                bytes[0] = 'x';
            // ExpectedOfBytes fits whether the bytes are read as UTF-8 or as Windows-1252, because
            // CR and LF are the same single bytes in both.
            const QByteArray saved = LoadAndSave(bytes);
            QVERIFY2(saved == ExpectedOfBytes(bytes),
                     qPrintable(QStringLiteral("round %1: %2 saved as %3")
                                    .arg(round)
                                    .arg(QString::fromLatin1(bytes.toHex(' ')),
                                         QString::fromLatin1(saved.toHex(' ')))));
        }
    }

    void randomUnicodeTextComesBackInItsEncoding_data() {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<bool>("bom");
        // Both UTF-16 rows carry a mark. UTF-16 without one is covered by fixed texts in the
        // fixtures and in the edited file test.
        QTest::newRow("UTF-8") << int(QStringConverter::Utf8) << false;
        QTest::newRow("UTF-8 with BOM") << int(QStringConverter::Utf8) << true;
        QTest::newRow("UTF-16LE") << int(QStringConverter::Utf16LE) << true;
        QTest::newRow("UTF-16BE") << int(QStringConverter::Utf16BE) << true;
    }
    void randomUnicodeTextComesBackInItsEncoding() {
        QFETCH(int, encoding);
        QFETCH(bool, bom);
        const auto enc = QStringConverter::Encoding(encoding);
        // Each pair of encoding and bom gives a different seed, so every row has its own sequence,
        // the same on each run.
        QRandomGenerator random(quint32(7919 + encoding * 2 + bom));
        for (int round = 0; round < 100; ++round) {
            QList<Piece> pieces = RandomPieces(random, true);
            // Without a byte-order mark, a leading U+FEFF would be read as one.
            if (!bom && !pieces.isEmpty() && pieces.first().Text == QChar(0xFEFF))
                pieces.first().Text = QStringLiteral("b");
            const QByteArray bytes = Encoded(enc, bom, Raw(pieces));
            QString shown;
            const QByteArray saved = LoadAndSave(bytes, &shown);
            const QString context = QStringLiteral("round %1: %2")
                                        .arg(round)
                                        .arg(QString::fromLatin1(bytes.toHex(' ')));
            // Checks the text in memory first, with every break as a newline, so a fault in
            // loading is told apart from one in saving.
            QVERIFY2(shown == Expected(pieces, true), qPrintable(context));
            QVERIFY2(saved == Encoded(enc, bom, Expected(pieces, false)),
                     qPrintable(context + QStringLiteral(" saved as ") +
                                QString::fromLatin1(saved.toHex(' '))));
        }
    }
};

// The tests create a window and send it key presses, so they need a full GUI application object.
QTEST_MAIN(tst_DocumentFidelity)
#include "tst_DocumentFidelity.moc"
