/*
 * Tests TextBuffer by doing the same edits to it and to a plain QString, the model, and comparing
 * the two. BufferModel makes the random texts, reports the first difference as a string that is
 * empty when there is none, and shows the pieces the buffer holds with their width. Much here
 * turns on ownership: a string the buffer holds alone may be narrowed to one byte a character, one
 * held elsewhere is sliced, and a TextSlice keeps what it took while the buffer is edited. The
 * random generators have fixed seeds, so a failing run can be repeated.
 */
#include "BufferModel.h"
#include "text/TextBuffer.h"

#include <QTest>

#include <optional>

namespace {
// The alphabet used when a row asks for no special one: a few letters, a blank and a line feed.
const QStringList Letters = {"a", "b", "c", " ", "\n"};
// The line feed stands here twice, which gives it two of the four places; the carriage return is
// there because it must not count as a line break.
const QStringList Breaks = {"\n", "\n", "\r", "x"};
// "\r\n" and the surrogate pairs are entries of two UTF-16 units. They go into a text whole, but
// an edit at a random offset can still fall between their halves.
const QStringList Wide = {"a",          "\n",
                          "\r\n",       QString::fromUcs4(U"\U0001F600"),
                          u"\u00e9"_qs, QString::fromUcs4(U"\U00010400")};

// Latin-1 beyond ASCII too (Windows-1252 text loads as such), and the same with wider
// characters, often or now and then.
const QStringList Latin1 = {"a", "b", u"\u00e9"_qs, u"\u00ff"_qs, " ", "\n", "\r", u"\u00a0"_qs};
// Copies Latin1 while it is initialised, as RarelyWide does too, so both have to stay below it:
// within a source file such constants are set up in the order they are written. U+0100 is the
// first character that no longer fits a byte.
const QStringList Mixed =
    Latin1 + QStringList{u"\u2192"_qs, QString::fromUcs4(U"\U0001F600"), u"\u0100"_qs};
// 60 copies of the 8 Latin-1 entries and a single wide one: 1 entry in 481, so that long stretches
// stay narrow between the wide characters.
const QStringList RarelyWide = [] {
    QStringList alphabet;
    for (int i = 0; i < 60; ++i)
        alphabet += Latin1;
    return alphabet << u"\u4e2d"_qs;
}();

// Turns the alphabet column of a data row into its characters. The name "letters" has no branch of
// its own and gets the list returned at the end, as would a name not listed, so a new alphabet
// needs a branch here.
QStringList Alphabet(const QString& name) {
    if (name == "breaks")
        return Breaks;
    if (name == "wide")
        return Wide;
    if (name == "latin1")
        return Latin1;
    if (name == "mixed")
        return Mixed;
    if (name == "rarely wide")
        return RarelyWide;
    return Letters;
}

QString TextOf(PieceView piece) {
    QString text(piece.size(), Qt::Uninitialized);
    // Writes one UTF-16 unit for each character of the piece, whatever its width, so the string
    // above is made just that long and needs no initial contents.
    piece.WidenInto(reinterpret_cast<char16_t*>(text.data()));
    return text;
}

// A string no one else holds, which the buffer narrows where it can (one still held elsewhere
// it only slices).
QString Alone(QString text) {
    // The parameter shares its storage with the caller's string, so detaching copies it unless it
    // was the sole owner. The data of a QStringLiteral is static and is copied as well.
    text.detach();
    return text;
}

// Pieces held as UTF-16 though they hold only Latin-1.
qsizetype WideLatin1Pieces(const TextBuffer& buffer) {
    // Used to see that the buffer has narrowed what it could: after an edit that made a private
    // copy of a piece the count should be 0, while slices of a string held elsewhere may rightly
    // stay wide.
    const QList<BufferModel::HeldPiece> pieces =
        BufferModel::HeldPieces(buffer, 0, buffer.Length());
    return std::count_if(pieces.cbegin(), pieces.cend(), [](const BufferModel::HeldPiece& piece) {
        return !piece.Latin1 && std::all_of(piece.Text.cbegin(), piece.Text.cend(),
                                            [](QChar c) { return c.unicode() < 0x100; });
    });
}

// True for an empty text too. Surrogates lie far above 0xFF, so a text with a pair in it counts as
// wide.
bool IsLatin1(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

// Both of the model's checks, with what was done before the first difference.
QString Problem(const TextBuffer& buffer, const QString& model, QRandomGenerator& random,
                const QStringList& done) {
    // The second check runs when the first has found nothing. Both are handed the caller's
    // generator, so whatever they draw from it shifts the random edits that follow: a change to
    // the checks changes the sequence a seed stands for.
    QString problem = BufferModel::Difference(buffer, model, random);
    if (problem.isEmpty())
        problem = BufferModel::ReadingDifference(buffer, model, random);
    // The list of edits is joined for a failure alone; an empty result means that both checks
    // passed.
    return problem.isEmpty() ? problem : problem + " after " + done.join(", ");
}
} // namespace

// Qt Test runs the private slots one by one, and a slot with a _data twin once for each row that
// the twin has set up. The class has no members, so a test builds its own buffers and leaves
// nothing behind for the next.
class tst_TextBuffer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void anEmptyBufferHasOneEmptyLine();
    void theConstructorIndexesTheText_data();
    void theConstructorIndexesTheText();
    void anEditKeepsTextAndIndex_data();
    void anEditKeepsTextAndIndex();
    void appendingPiecesBuildsTheText();
    void setTextReplacesEverything();
    void sharedTextsStayApart();
    void insertingItsOwnPieceCopiesItFirst_data();
    void insertingItsOwnPieceCopiesItFirst();
    void rangesOutsideTheTextAreClipped();
    void randomEditsMatchAPlainString_data();
    void randomEditsMatchAPlainString();
    void aLatin1TextIsHeldOneByteACharacter_data();
    void aLatin1TextIsHeldOneByteACharacter();
    void aTextHeldElsewhereTooIsSharedNotNarrowed();
    void onlyPiecesWithAWiderCharacterAreHeldAsUtf16();
    void aPieceWidensAsItGainsAWideCharacterAndNarrowsAsItLosesIt_data();
    void aPieceWidensAsItGainsAWideCharacterAndNarrowsAsItLosesIt();
    void aLargeTextHandedOverReadsBackWhole_data();
    void aLargeTextHandedOverReadsBackWhole();
    void appendedBytesStayApartFromTheCallers();
    void everyEditCrossingBetweenOneAndTwoBytesKeepsTheText_data();
    void everyEditCrossingBetweenOneAndTwoBytesKeepsTheText();
    void aCutTakesTheRangeOutWithItsLineBreaks_data();
    void aCutTakesTheRangeOutWithItsLineBreaks();
    void aSliceStaysAsItWasWhateverIsDoneWithItsPieces();
    void aSliceOfLargerPiecesIsPastedInTheBuffersOwn();
    void aPasteTakesTheNodesOnlyOfASliceNoOneElseHolds_data();
    void aPasteTakesTheNodesOnlyOfASliceNoOneElseHolds();
    void aShortCutKeepsNoneOfTheStorageItWasCutFrom_data();
    void aShortCutKeepsNoneOfTheStorageItWasCutFrom();
    void randomEditsCutsAndPastesOfBothWidthsMatchAPlainString_data();
    void randomEditsCutsAndPastesOfBothWidthsMatchAPlainString();
};

void tst_TextBuffer::anEmptyBufferHasOneEmptyLine() {
    const TextBuffer buffer;
    QVERIFY(buffer.IsEmpty());
    QCOMPARE(buffer.Length(), 0);
    QCOMPARE(buffer.LineCount(), 1);
    QCOMPARE(buffer.LineStart(0), 0);
    QCOMPARE(buffer.LineLength(0), 0);
    QCOMPARE(buffer.LineOf(0), 0);
    QCOMPARE(buffer.Text(), QString());
    // An empty range must be accepted where there is nothing to walk through.
    QCOMPARE(BufferModel::PiecesOf(buffer, 0, 0), QString());
}

void tst_TextBuffer::theConstructorIndexesTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << "hello";
    QTest::newRow("only a break") << "\n";
    QTest::newRow("breaks only") << "\n\n\n";
    QTest::newRow("ends in a break") << "one\ntwo\n";
    // Two line feeds, so three lines; the last of them holds the lone carriage return.
    QTest::newRow("CR LF is two characters") << "one\r\ntwo\r\n\r";
    QTest::newRow("lone CR is no break") << "a\rb";
    QTest::newRow("surrogate pairs") << QString::fromUcs4(U"\U0001F600\n\U0001F600x");
    // A line far longer than a piece: at 4096 characters a piece it fills more than 70 of them
    // before the first break comes.
    QTest::newRow("huge line") << QString(300000, QLatin1Char('x')) + "\nend";
}

void tst_TextBuffer::theConstructorIndexesTheText() {
    QFETCH(QString, text);
    // With pieces of 3 even "hello" is divided, so short texts exercise the index across pieces
    // too.
    for (qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(3)}) {
        const TextBuffer buffer(text, pieceSize);
        QRandomGenerator random(1);
        const QString problem = BufferModel::Difference(buffer, text, random);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("pieces of %1: ").arg(pieceSize) + problem));
    }
}

void tst_TextBuffer::anEditKeepsTextAndIndex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString huge(200000, QLatin1Char('y'));
    // The suffix LL is needed: Qt Test compares the type of a value with that of its column, and
    // qsizetype is long long on 64-bit platforms. A plain string literal may stand for a QString.
    QTest::newRow("insert into empty") << QString() << 0LL << 0LL << "a\nb"
                                       << "a\nb";
    QTest::newRow("insert at start") << "bc\nd" << 0LL << 0LL << "a"
                                     << "abc\nd";
    QTest::newRow("insert at end") << "ab\n"
                                   << 3LL << 0LL << "c"
                                   << "ab\nc";
    QTest::newRow("insert a break at start") << "ab" << 0LL << 0LL << "\n"
                                             << "\nab";
    QTest::newRow("insert a break at end") << "ab" << 2LL << 0LL << "\n"
                                           << "ab\n";
    QTest::newRow("split a line") << "abcd" << 2LL << 0LL << "\n"
                                  << "ab\ncd";
    QTest::newRow("insert lines mid-line") << "ab" << 1LL << 0LL << "1\n2\n3"
                                           << "a1\n2\n3b";
    QTest::newRow("remove all") << "a\nb\n" << 0LL << 4LL << QString() << QString();
    QTest::newRow("remove first char") << "ab\nc" << 0LL << 1LL << QString() << "b\nc";
    QTest::newRow("remove last char") << "ab\nc" << 3LL << 1LL << QString() << "ab\n";
    QTest::newRow("join lines") << "ab\ncd" << 2LL << 1LL << QString() << "abcd";
    QTest::newRow("remove across breaks") << "a\nb\nc\nd" << 1LL << 4LL << QString() << "a\nd";
    // The line break goes with the line feed: two lines become one, and the carriage return left
    // behind does not hold them apart.
    QTest::newRow("remove the LF of CR LF") << "a\r\nb" << 2LL << 1LL << QString() << "a\rb";
    QTest::newRow("insert between CR and LF") << "a\r\nb" << 2LL << 0LL << "x"
                                              << "a\rx\nb";
    QTest::newRow("replace across a break") << "ab\ncd" << 1LL << 3LL << "X\nY"
                                            << "aX\nYd";
    QTest::newRow("insert a pair") << "ab" << 1LL << 0LL << pair << "a" + pair + "b";
    // Positions count UTF-16 units, and the buffer does not protect pairs: the halves must come
    // back as lone surrogates on either side of the "x".
    QTest::newRow("insert inside a pair")
        << pair << 1LL << 0LL << "x" << pair.left(1) + "x" + pair.right(1);
    QTest::newRow("remove half a pair")
        << "a" + pair << 1LL << 1LL << QString() << "a" + pair.right(1);
    QTest::newRow("insert a huge line") << "a\nb" << 2LL << 0LL << huge << "a\n" + huge + "b";
    QTest::newRow("remove inside a huge line")
        << huge + "\n"
        << 1000LL << 150000LL << QString() << huge.left(50000) + "\n";
    QTest::newRow("insert into a huge line") << huge << 100000LL << 0LL << "\n"
                                             << huge.left(100000) + "\n" + huge.left(100000);
    // In pieces of 16, the piece cut at 10 and the one cut at 30 are small and meet.
    QString lines;
    // Ten characters a line, 100 in all. In pieces of 16, removing 10 to 29 leaves 10 characters
    // of the first piece and 2 of the second (30 and 31), which together fit into one.
    for (int i = 0; i < 10; ++i)
        lines += QStringLiteral("line %1 ab\n").arg(i);
    QTest::newRow("remove where small pieces meet")
        << lines << 10LL << 20LL << QString() << lines.left(10) + lines.mid(30);
    QTest::newRow("remove from the start into a piece")
        << lines << 0LL << 30LL << QString() << lines.mid(30);
    // 34 lies 2 characters into the third piece of 16, which begins at 32; the pieces behind it go
    // completely.
    QTest::newRow("remove from inside a piece to the end")
        << lines << 34LL << lines.size() - 34 << QString() << lines.left(34);
    QTest::newRow("remove all but a character of a large text")
        << huge << 0LL << huge.size() - 1 << QString() << huge.right(1);
}

void tst_TextBuffer::anEditKeepsTextAndIndex() {
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, removed);
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    // The default size keeps the short rows within one piece, 3 spreads them over several, and 16
    // is the size for which the rows of ten lines were laid out.
    for (qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(3), qsizetype(16)}) {
        TextBuffer buffer(text, pieceSize);
        // The removal comes first, so the insertion's position refers to what is left. For
        // "ab\ncd" with 1 and 3 that is "ad", and "X\nY" at 1 gives "aX\nYd". Where a row has
        // nothing to remove or insert, that call must change nothing.
        buffer.Remove(position, removed);
        buffer.Insert(position, inserted);
        QRandomGenerator random(2);
        const QString problem = BufferModel::Difference(buffer, expected, random);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("pieces of %1: ").arg(pieceSize) + problem));
    }
}

void tst_TextBuffer::appendingPiecesBuildsTheText() {
    QRandomGenerator random(3);
    TextBuffer buffer;
    QString model;
    for (int i = 0; i < 300; ++i) {
        // Lengths are drawn from 0 to 4999, so an empty text can come up, as can one that does not
        // fit into a piece of 4096.
        const QString piece = BufferModel::RandomText(random, Wide, random.bounded(5000));
        buffer.Append(piece);
        model += piece;
    }
    const QString problem = BufferModel::Difference(buffer, model, random);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TextBuffer::setTextReplacesEverything() {
    TextBuffer buffer(QStringLiteral("old\ntext"));
    // An edit first, so that SetText has to replace a buffer that is no longer just the text it
    // was built from.
    buffer.Insert(3, u"er");
    buffer.SetText(QStringLiteral("new\n\ntext\n"));
    QRandomGenerator random(4);
    const QString problem = BufferModel::Difference(buffer, "new\n\ntext\n", random);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A null string must lead back to the state of a new buffer, with its one empty line.
    buffer.SetText(QString());
    QVERIFY(buffer.IsEmpty());
    QCOMPARE(buffer.LineCount(), 1);
}

// Long texts are shared with the caller rather than copied: changing either side afterwards
// must leave the other as it was.
void tst_TextBuffer::sharedTextsStayApart() {
    QString loaded(50000, QLatin1Char('a'));
    TextBuffer buffer(loaded);
    QString inserted(30000, QLatin1Char('b'));
    buffer.Insert(100, inserted);
    // Taken before the strings are changed: it may share its storage with "loaded", and writing to
    // it below must not show there.
    QString whole = TextBuffer(loaded).Text();
    loaded[0] = u'x';
    inserted[0] = u'x';
    whole[1] = u'x';
    // Position 0 comes from "loaded" and 100 from "inserted"; an "x" at either would mean that the
    // caller's write had reached the buffer.
    QCOMPARE(buffer.At(0), u'a');
    QCOMPARE(buffer.At(100), u'b');
    buffer.Insert(0, u"y");
    buffer.Remove(1, 10);
    // One character less than at first, the one overwritten above. A lower count would mean that
    // the buffer's edits or the write to "whole" had got into the caller's strings.
    QCOMPARE(inserted.count(u'b'), 29999);
    QCOMPARE(loaded.count(u'a'), 49999);
    // Before the last two edits the buffer held 100 "a", 30000 "b" and 49900 "a". The "y" goes to
    // the front and the ten characters behind it are removed, which leaves 90 of the first 100.
    QCOMPARE(buffer.Text(), "y" + QString(90, u'a') + QString(30000, u'b') + QString(49900, u'a'));
}

void tst_TextBuffer::insertingItsOwnPieceCopiesItFirst_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Latin-1") << QStringLiteral("abc\nd\u00e9fgh");
    QTest::newRow("UTF-16") << QStringLiteral("\u2192bc\ndefgh");
}

void tst_TextBuffer::insertingItsOwnPieceCopiesItFirst() {
    QFETCH(QString, text);
    for (const qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(4)}) {
        TextBuffer buffer(Alone(text), pieceSize);
        buffer.Insert(1, u"x"); // a piece of its own storage
        PieceView first;
        // Keeps a view of the first piece that has characters. It points into the buffer's own
        // storage and holds until the next edit.
        buffer.ForEachPiece(0, buffer.Length(), [&](PieceView piece) {
            if (first.isEmpty())
                first = piece;
        });
        // Makes sure that the row tests the width it is named for.
        QCOMPARE(first.IsLatin1(), IsLatin1(text));
        // Both parts are copied here, before the insertion; afterwards the view may no longer be
        // read.
        const QString expected = TextOf(first) + buffer.Text();
        // Visit passes the view in the piece's own width, so the two rows reach different
        // overloads of Insert. The source lies in the storage that the insertion is about to
        // change, so its characters have to be saved first.
        first.Visit([&](auto view) { buffer.Insert(0, view); });
        QCOMPARE(buffer.Text(), expected);
    }
}

void tst_TextBuffer::rangesOutsideTheTextAreClipped() {
    TextBuffer buffer(QStringLiteral("abc"));
    QCOMPARE(buffer.Text(1, 10), "bc");
    // A negative start is moved to 0 and the length stays as it was: three characters from 0, not
    // the single one that the range from -2 to 1 would have left.
    QCOMPARE(buffer.Text(-2, 3), "abc");
    QCOMPARE(BufferModel::PiecesOf(buffer, 2, 5), "c");
    // A position behind the end appends and a negative one inserts at the front, so "abc" becomes
    // "abcd" and then "0abcd".
    buffer.Insert(10, u"d");
    buffer.Insert(-1, QStringLiteral("0"));
    QCOMPARE(buffer.Text(), "0abcd");
    // Two characters are left from position 3 on, and the removal takes those two.
    buffer.Remove(3, 100);
    QCOMPARE(buffer.Text(), "0ab");
    QCOMPARE(buffer.LineCount(), 1);
}

void tst_TextBuffer::randomEditsMatchAPlainString_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("initialLength");
    QTest::addColumn<int>("longestEdit");
    QTest::addColumn<int>("edits");
    QTest::addColumn<qsizetype>("pieceSize");
    // Asked of a buffer rather than written as a number, so these rows follow the default piece
    // size.
    const qsizetype standard = TextBuffer().PieceSize();
    QTest::newRow("short edits in a short text") << 11u << "letters" << 50 << 6 << 1500 << standard;
    QTest::newRow("breaks and CRs") << 12u << "breaks" << 200 << 12 << 1500 << standard;
    QTest::newRow("surrogate pairs and CR LF") << 13u << "wide" << 100 << 10 << 1500 << standard;
    QTest::newRow("long edits from empty") << 14u << "letters" << 0 << 3000 << 600 << standard;
    QTest::newRow("a large text") << 15u << "wide" << 100000 << 40000 << 250 << standard;
    QTest::newRow("a large text of breaks")
        << 16u << "breaks" << 100000 << 20000 << 250 << standard;
    QTest::newRow("tiny pieces") << 17u << "letters" << 100 << 6 << 2000 << qsizetype(2);
    QTest::newRow("small pieces, pairs") << 18u << "wide" << 500 << 40 << 2000 << qsizetype(7);
    QTest::newRow("small pieces, long edits")
        << 19u << "breaks" << 3000 << 900 << 800 << qsizetype(64);
    QTest::newRow("pieces of 16, short edits")
        << 20u << "letters" << 300 << 20 << 3000 << qsizetype(16);
    QTest::newRow("pieces of 16, removals across many")
        << 21u << "wide" << 2000 << 100 << 2000 << qsizetype(16);
}

void tst_TextBuffer::randomEditsMatchAPlainString() {
    QFETCH(quint32, seed);
    QFETCH(QString, alphabet);
    QFETCH(int, initialLength);
    QFETCH(int, longestEdit);
    QFETCH(int, edits);
    QFETCH(qsizetype, pieceSize);
    const QStringList characters = Alphabet(alphabet);
    QRandomGenerator random(seed);
    QString model = BufferModel::RandomText(random, characters, initialLength);
    // The model still holds the string, so the buffer takes it as a shared one; QString copies on
    // write, which keeps the model's later changes out of the buffer.
    TextBuffer buffer(model, pieceSize);
    QStringList done;
    for (int i = 0; i < edits; ++i) {
        // Of ten numbers, five insert, four remove and one appends, so that the text tends to grow
        // a little while still being taken apart.
        const int kind = random.bounded(10);
        if (kind < 5) {
            // The + 1 lets the position be the end of the text, and gives bounded a positive limit
            // when the text is empty.
            const qsizetype position = random.bounded(model.size() + 1);
            const QString text =
                BufferModel::RandomText(random, characters, random.bounded(longestEdit) + 1);
            buffer.Insert(position, text);
            model.insert(position, text);
            done << QStringLiteral("Insert(%1, %2 chars)").arg(position).arg(text.size());
        } else if (kind < 9) {
            const qsizetype position = random.bounded(model.size() + 1);
            // May be 0, which tests the empty removal. The limit keeps the range inside the text:
            // with 4 characters left behind the position, a length of 6 becomes 4.
            const qsizetype length =
                std::min<qsizetype>(random.bounded(longestEdit + 1), model.size() - position);
            buffer.Remove(position, length);
            model.remove(position, length);
            done << QStringLiteral("Remove(%1, %2)").arg(position).arg(length);
        } else {
            const QString text =
                BufferModel::RandomText(random, characters, random.bounded(longestEdit) + 1);
            buffer.Append(text);
            model += text;
            done << QStringLiteral("Append(%1 chars)").arg(text.size());
        }
        // Compared after each edit, so the last entry in the list of a failure is the edit that
        // brought the difference about.
        const QString problem = BufferModel::Difference(buffer, model, random);
        if (!problem.isEmpty())
            QFAIL(qPrintable(problem + " after " + done.join(", ")));
    }
}

void tst_TextBuffer::aLatin1TextIsHeldOneByteACharacter_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<qsizetype>("pieceSize");
    // These names choose the branch in the test below and have to be the same there. "constructor"
    // has no branch, as the text then goes in when the buffer is built.
    for (const char* how : {"constructor", "SetText", "Append", "Append bytes",
                            "Insert a Latin-1 view", "Insert a view", "Insert"})
        for (const qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(7)})
            QTest::addRow("%s, pieces of %lld", how, qlonglong(pieceSize))
                << QString::fromLatin1(how) << pieceSize;
}

void tst_TextBuffer::aLatin1TextIsHeldOneByteACharacter() {
    QFETCH(QString, how);
    QFETCH(qsizetype, pieceSize);
    QRandomGenerator random(21);
    // With the default size this makes more than three pieces, so the width is checked beyond the
    // first one as well.
    const QString text = BufferModel::RandomText(random, Latin1, 3 * 4096 + 100);
    // The copy is essential here and in the branches below: "text" stays alive to the end, and a
    // buffer sharing it would slice it and keep it as UTF-16.
    TextBuffer buffer(how == "constructor" ? Alone(text) : QString(), pieceSize);
    // A named array, because the Latin-1 view below refers to its bytes and owns none.
    const QByteArray bytes = text.toLatin1();
    if (how == "SetText")
        buffer.SetText(Alone(text));
    else if (how == "Append")
        buffer.Append(Alone(text));
    else if (how == "Append bytes")
        buffer.Append(bytes);
    else if (how == "Insert a Latin-1 view")
        buffer.Insert(0, QLatin1StringView(bytes));
    else if (how == "Insert a view")
        buffer.Insert(0, QStringView(text));
    else if (how == "Insert")
        buffer.Insert(0, Alone(text));
    const QString problem = Problem(buffer, text, random, {how});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // That the characters are right does not show how they are stored, so the width is asked of
    // the pieces themselves.
    const QList<BufferModel::HeldPiece> pieces = BufferModel::HeldPieces(buffer, 0, text.size());
    QVERIFY(std::all_of(pieces.cbegin(), pieces.cend(),
                        [](const BufferModel::HeldPiece& piece) { return piece.Latin1; }));
}

// Narrowing a string that its caller keeps (an undo record, the clipboard) would hold it twice:
// it is sliced, and comes back whole.
void tst_TextBuffer::aTextHeldElsewhereTooIsSharedNotNarrowed() {
    const QString text = QStringLiteral("plain ASCII\n").repeated(5000);
    // In the third way a temporary is handed over, but it shares its storage with "text". Being
    // passed a temporary must therefore not be taken as proof that nobody else holds the string.
    for (const int how : {0, 1, 2}) {
        TextBuffer buffer;
        if (how == 0)
            buffer.Insert(0, text);
        else if (how == 1)
            buffer.SetText(text);
        else
            buffer.Insert(0, QString(text));
        // Equal addresses and not just equal texts: the string went in and came out again without
        // being copied.
        QCOMPARE(buffer.Text().constData(), text.constData());
        QCOMPARE(buffer.LineCount(), 5001);
        buffer.Insert(7, u"x");
        QCOMPARE(buffer.Text(), text.left(7) + "x" + text.mid(7));
        // The edit must not have been written into the storage shared with the caller, in which no
        // "x" occurs.
        QCOMPARE(text.count(u'x'), 0);
        // The piece edited is a copy of its own by then, and takes a byte a character.
        QVERIFY(BufferModel::HeldPieces(buffer, 7, 1).constFirst().Latin1);
        // Position 50000 lies some twelve pieces of 4096 behind the edit, so its piece is still a
        // slice of the caller's UTF-16 string.
        QVERIFY(!BufferModel::HeldPieces(buffer, 50000, 1).constFirst().Latin1);
    }
}

// A wide character widens its own piece, not its neighbours; and a text beyond Latin-1 all
// through is still taken without a copy.
void tst_TextBuffer::onlyPiecesWithAWiderCharacterAreHeldAsUtf16() {
    const qsizetype pieceSize = 64;
    QRandomGenerator random(22);
    // 2560 characters, each entry of Latin1 being a single unit. The arrow goes to offset 10 of
    // four pieces, for example to 3 * 64 + 10 = 202: one piece by itself, two neighbours and the
    // last.
    QString text = BufferModel::RandomText(random, Latin1, 40 * pieceSize);
    for (const qsizetype piece : {3, 17, 18, 39})
        text[piece * pieceSize + 10] = QChar(0x2192);
    for (const bool inserted : {false, true}) {
        TextBuffer buffer(inserted ? QString() : Alone(text), pieceSize);
        if (inserted)
            buffer.Insert(0, QStringView(text));
        const QList<BufferModel::HeldPiece> pieces =
            BufferModel::HeldPieces(buffer, 0, buffer.Length());
        QCOMPARE(BufferModel::Joined(pieces), text);
        // Exactly 40 means that the pieces are cut at multiples of 64, so that the four arrows lie
        // in the pieces they were meant for.
        QCOMPARE(pieces.size(), 40);
        // Tested in both directions: a piece with an arrow must be wide, and one without must not
        // be.
        for (const BufferModel::HeldPiece& piece : pieces)
            QCOMPARE(piece.Latin1, IsLatin1(piece.Text));
    }
    // 15000 characters with a wide one at least every third place, so no piece could be narrowed.
    // The equal addresses below show that nothing was copied.
    const QString wide = QStringLiteral("\u4e2d\u6587 ").repeated(5000);
    const TextBuffer buffer(wide);
    QCOMPARE(buffer.Text().constData(), wide.constData());
}

void tst_TextBuffer::aPieceWidensAsItGainsAWideCharacterAndNarrowsAsItLosesIt_data() {
    QTest::addColumn<qsizetype>("pieceSize");
    QTest::addColumn<QString>("wide");
    for (const qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(16), qsizetype(3)}) {
        QTest::addRow("U+2192, pieces of %lld", qlonglong(pieceSize))
            << pieceSize << QStringLiteral("\u2192");
        QTest::addRow("a surrogate pair, pieces of %lld", qlonglong(pieceSize))
            << pieceSize << QString::fromUcs4(U"\U0001F600");
    }
}

void tst_TextBuffer::aPieceWidensAsItGainsAWideCharacterAndNarrowsAsItLosesIt() {
    QFETCH(qsizetype, pieceSize);
    QFETCH(QString, wide);
    QRandomGenerator random(23);
    const QString text = BufferModel::RandomText(random, Latin1, 1000);
    TextBuffer buffer(Alone(text), pieceSize);
    // Reads the pieces anew at each call, so it can be used after every edit; an empty list means
    // that the whole text takes a byte a character.
    const auto widePieces = [&] {
        QStringList found;
        for (const BufferModel::HeldPiece& piece :
             BufferModel::HeldPieces(buffer, 0, buffer.Length()))
            if (!piece.Latin1)
                found << piece.Text;
        return found;
    };
    // The text is narrow up to here, so one piece at most has reason to widen. A pair must also
    // stay together in it, even when a piece has room for just 3 units.
    buffer.Insert(500, wide);
    QCOMPARE(widePieces().size(), 1);
    QVERIFY(widePieces().constFirst().contains(wide));
    // One Latin-1 character goes right behind the wide one and the other right before it. Neither
    // may make a second piece wide.
    buffer.Insert(500 + wide.size(), QLatin1StringView("\xe9"));
    buffer.Insert(500, u"\u00ff");
    QCOMPARE(widePieces().size(), 1);
    QCOMPARE(buffer.Text(), text.left(500) + u'\u00ff' + wide + u'\u00e9' + text.mid(500));
    // The wide character has moved from 500 to 501, since the last insertion went in before it.
    buffer.Remove(501, wide.size());
    QCOMPARE(widePieces(), QStringList());
    QCOMPARE(buffer.Text(), text.left(500) + u'\u00ff' + u'\u00e9' + text.mid(500));
    // The text was just compared with the expected one, so it can serve as the model here; what is
    // tested now is the rest of what the two checks look at.
    QString problem = Problem(buffer, buffer.Text(), random, {});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// The buffer gives back the pages of a string that is its alone as it narrows it: what it
// keeps must read back whole, and a string still the caller's must be left as it was.
void tst_TextBuffer::aLargeTextHandedOverReadsBackWhole_data() {
    QTest::addColumn<QString>("chunks");
    QTest::addColumn<bool>("kept");
    // Chunks of a megabyte of characters: L Latin-1, W every piece wide, M a few pieces wide.
    QTest::newRow("Latin-1, the buffer's alone") << "LLLLLL" << false;
    QTest::newRow("Latin-1, still the caller's") << "LLLLLL" << true;
    QTest::newRow("wide chunks between, the buffer's alone") << "LWLLMWWLM" << false;
    QTest::newRow("wide chunks between, still the caller's") << "WLMLW" << true;
}

void tst_TextBuffer::aLargeTextHandedOverReadsBackWhole() {
    QFETCH(QString, chunks);
    QFETCH(bool, kept);
    // With the default size of 4096 this is 1048576 characters.
    const qsizetype chunk = 256 * TextBuffer().PieceSize();
    // Called twice with the same seed, it gives two equal strings with separate storage. A copy of
    // "expected" would share it, and the buffer would then not be the sole owner of the text it is
    // handed.
    const auto make = [&]() -> QString {
        QRandomGenerator random(24);
        QString text;
        for (const QChar kind : chunks) {
            QString part = BufferModel::RandomText(random, Latin1, chunk).left(chunk);
            // One place in each piece of 4096, the first being 100. W fills them all; M takes
            // those a multiple of 50 pieces on (100, 204900 and so on), 6 of the 256 in a chunk;
            // for L the loop ends at once. The stride has to equal the default piece size.
            for (qsizetype at = 100; kind != u'L' && at < part.size(); at += 4096)
                if (kind == u'W' || at % (4096 * 50) == 100)
                    part[at] = QChar(0x4e2d);
            text += part;
        }
        // Three more characters, so that the text ends in a piece that is not full.
        return text + QStringLiteral("end");
    };
    const QString expected = make();
    QString text = make();
    TextBuffer buffer(QString(), TextBuffer().PieceSize());
    // A copy leaves two holders, so the caller's string has to survive. After the move the buffer
    // can be the only one, and "text" is not read again.
    if (kept)
        buffer.SetText(text);
    else
        buffer.SetText(std::move(text));
    QVERIFY(buffer.Text() == expected);
    if (kept)
        QVERIFY(text == expected);
    QRandomGenerator random(25);
    const QString problem = Problem(buffer, expected, random, {});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TextBuffer::appendedBytesStayApartFromTheCallers() {
    QByteArray bytes(50000, 'a');
    TextBuffer buffer;
    buffer.Append(bytes);
    // The array detaches on this write, provided that the buffer counts as a second holder of its
    // bytes; otherwise the "x" would turn up at position 0.
    bytes[0] = 'x';
    QCOMPARE(buffer.At(0), u'a');
    buffer.Insert(0, u"y");
    buffer.Remove(1, 10);
    buffer.Insert(100, QLatin1StringView("\xe9"));
    // Only the caller's own write may show here, not the edits that the buffer made.
    QCOMPARE(bytes.count('a'), 49999);
    // After "y" and the removal 49990 of the 50000 "a" are left. Position 100 has the "y" and 99
    // of them before it, and 49891 behind.
    QCOMPARE(buffer.Text(), "y" + QString(99, u'a') + u'\u00e9' + QString(49891, u'a'));
}

// Each edit crosses between the widths: a wide character goes into a Latin-1 piece, a Latin-1
// one beside it, and a wide one is removed again, so pieces widen and narrow all the time.
void tst_TextBuffer::everyEditCrossingBetweenOneAndTwoBytesKeepsTheText_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qsizetype>("pieceSize");
    QTest::addColumn<int>("length");
    QTest::newRow("standard pieces") << 31u << TextBuffer().PieceSize() << 20000;
    QTest::newRow("small pieces") << 32u << qsizetype(16) << 2000;
    QTest::newRow("tiny pieces") << 33u << qsizetype(2) << 300;
}

void tst_TextBuffer::everyEditCrossingBetweenOneAndTwoBytesKeepsTheText() {
    QFETCH(quint32, seed);
    QFETCH(qsizetype, pieceSize);
    QFETCH(int, length);
    QRandomGenerator random(seed);
    QString model = BufferModel::RandomText(random, Latin1, length);
    TextBuffer buffer(Alone(model), pieceSize);
    // Each of these is a single UTF-16 unit, so an insertion or removal in the test below is one
    // unit long. U+0100 lies directly above the limit of one byte.
    const QString wideOnes = QStringLiteral("\u0100\u2192\u4e2d\ufffd");
    QStringList done;
    // Draws an offset in each narrow piece, its two ends included, and then picks one of them. The
    // wide character thus meets a piece that has to widen for it. If there is no narrow piece
    // left, it goes anywhere in the text.
    const auto latin1Offset = [&] {
        QList<qsizetype> offsets;
        qsizetype at = 0;
        for (const BufferModel::HeldPiece& piece :
             BufferModel::HeldPieces(buffer, 0, buffer.Length())) {
            if (piece.Latin1)
                offsets << at + random.bounded(piece.Text.size() + 1);
            at += piece.Text.size();
        }
        return offsets.isEmpty() ? random.bounded(model.size() + 1)
                                 : offsets.at(random.bounded(offsets.size()));
    };
    // Searches the model rather than the buffer, so the choice does not depend on the code under
    // test. It gives -1 when there is no wide character, which ends the last loop below.
    const auto wideOffset = [&] {
        QList<qsizetype> offsets;
        for (qsizetype at = 0; at < model.size(); ++at)
            if (model.at(at).unicode() > 0xFF)
                offsets << at;
        return offsets.isEmpty() ? -1 : offsets.at(random.bounded(offsets.size()));
    };
    for (int i = 0; i < 600; ++i) {
        // Three steps in turn: a wide character into a narrow piece, a Latin-1 one next to a wide
        // one, and the removal of a wide one.
        if (i % 3 == 0) {
            const qsizetype at = latin1Offset();
            const QChar wide = wideOnes.at(random.bounded(wideOnes.size()));
            buffer.Insert(at, QStringView(&wide, 1));
            model.insert(at, wide);
            done << QStringLiteral("wide at %1").arg(at);
        } else if (i % 3 == 1) {
            // The step before has just inserted a wide character, so one is found and the -1
            // cannot occur here. Adding 0 or 1 puts the new character before or behind it.
            const qsizetype at = wideOffset() + random.bounded(2);
            const QChar latin1 = Latin1.at(random.bounded(Latin1.size())).at(0);
            buffer.Insert(at, QStringView(&latin1, 1));
            model.insert(at, latin1);
            done << QStringLiteral("Latin-1 at %1").arg(at);
        } else if (const qsizetype at = wideOffset(); at >= 0 && random.bounded(3) > 0) {
            // Reached in two of three cases, so fewer wide characters go than come: of 200
            // inserted about 67 are left for the loop at the end.
            buffer.Remove(at, 1);
            model.remove(at, 1);
            done << QStringLiteral("remove wide at %1").arg(at);
        }
        QString problem = Problem(buffer, model, random, done);
        // Looked at after the text has proved right, since a piece that stayed wide without need
        // reads back correctly and would not show in a comparison.
        if (problem.isEmpty() && WideLatin1Pieces(buffer) > 0)
            problem = "a piece kept UTF-16 without a wider character after " + done.join(", ");
        if (!problem.isEmpty())
            QFAIL(qPrintable(problem));
    }
    // Takes out the remaining wide characters one by one in random order; each pass leaves one
    // less, so the loop comes to an end.
    for (qsizetype at = wideOffset(); at >= 0; at = wideOffset()) {
        buffer.Remove(at, 1);
        model.remove(at, 1);
    }
    QCOMPARE(buffer.Text(), model);
    // Once the last wide character of each piece has gone, the text is one byte a character.
    const QList<BufferModel::HeldPiece> pieces = BufferModel::HeldPieces(buffer, 0, model.size());
    QVERIFY(std::all_of(pieces.cbegin(), pieces.cend(),
                        [](const BufferModel::HeldPiece& piece) { return piece.Latin1; }));
}

void tst_TextBuffer::aCutTakesTheRangeOutWithItsLineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("length");
    // 25 characters, 10000 in all, with an empty line and a carriage return among them.
    const QString lines = QStringLiteral("line one\nline two\n\nfour\r\n").repeated(400);
    // Seven units a time, 4900 in all: the pair takes units 4 and 5, so a cut at 5 of length 1
    // takes its second half alone.
    const QString wide = QStringLiteral("\u4e2d\n\u00e9x\U0001F600\n").repeated(700);
    // The narrow part ends at 5000 and the wide one at 8000. A cut from 4000 to 10000 takes the
    // wide part whole, with 1000 narrow characters before it and 2000 behind.
    const QString mixed = lines.left(5000) + wide.left(3000) + lines.left(5000);
    QTest::newRow("nothing") << lines << 10LL << 0LL;
    QTest::newRow("everything") << lines << 0LL << lines.size();
    // Unit 8 is the line feed after "line one", so this cut joins two lines.
    QTest::newRow("one character") << lines << 8LL << 1LL;
    QTest::newRow("within a piece") << lines << 100LL << 300LL;
    QTest::newRow("across pieces") << lines << 4000LL << 5000LL;
    QTest::newRow("to the end") << lines << 1000LL << lines.size() - 1000;
    QTest::newRow("from the start") << lines << 0LL << 7000LL;
    QTest::newRow("wide, across pieces") << wide << 11LL << 4500LL;
    QTest::newRow("both widths") << mixed << 4000LL << 6000LL;
    QTest::newRow("half a pair") << wide << 5LL << 1LL;
}

void tst_TextBuffer::aCutTakesTheRangeOutWithItsLineBreaks() {
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, length);
    const QString taken = text.mid(position, length);
    const QString rest = text.left(position) + text.mid(position + length);
    // A buffer that may narrow the text, one that shares it with the test, and one whose pieces of
    // 5 are far shorter than most of the cuts.
    for (const auto& [pieceSize, shared] :
         {std::pair{TextBuffer().PieceSize(), false}, std::pair{TextBuffer().PieceSize(), true},
          std::pair{qsizetype(5), false}}) {
        TextBuffer buffer(shared ? text : Alone(text), pieceSize);
        const TextSlice slice = buffer.Cut(position, length);
        QCOMPARE(slice.Length(), length);
        QCOMPARE(slice.IsEmpty(), length == 0);
        QCOMPARE(slice.Text(), taken);
        // Counts line feeds alone, as the buffer does; the carriage returns in the text must not
        // add to it.
        QCOMPARE(slice.LineBreaks(), taken.count(u'\n'));
        QRandomGenerator random(26);
        QString problem = Problem(buffer, rest, random, {QStringLiteral("Cut")});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The slice is pasted as a constant, so it keeps its contents and can be used a second
        // time below. Going back to where it came from, it must restore the text and its lines.
        buffer.Paste(position, slice);
        problem = Problem(buffer, text, random, {QStringLiteral("Cut, Paste back")});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // The text is whole again by now, so the result is the part cut out followed by all of it.
        buffer.Paste(0, slice);
        problem = Problem(buffer, taken + text, random, {QStringLiteral("Paste at the start")});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

// The pieces a slice holds are shared with the buffer it was cut from and every buffer it was
// pasted into: editing them there, in place or not, must leave the slice as it was.
void tst_TextBuffer::aSliceStaysAsItWasWhateverIsDoneWithItsPieces() {
    // The first text has 30000 characters, the second just 9000. There the slice and the cut reach
    // past the end and are clipped, as mid clips the expected texts.
    for (const QString& line : {QStringLiteral("some text\n"), QStringLiteral("\u4e2d\u6587\n")}) {
        const QString text = line.repeated(3000);
        TextBuffer buffer(Alone(text));
        // Taken before the cut, so that the two slices and the buffer have pieces in common.
        const TextSlice copied = buffer.Slice(100, 20000);
        const TextSlice cut = buffer.Cut(50, 25000);
        QString model = text.left(50) + text.mid(25050);
        // Each round pastes the same slices again, after the round before has edited the copies
        // that were pasted then.
        for (int round = 0; round < 3; ++round) {
            buffer.Paste(round * 7, cut);
            buffer.Paste(buffer.Length(), copied);
            model.insert(round * 7, text.mid(50, 25000));
            model += text.mid(100, 20000);
            // 997 is less than a quarter of 4096, so a full piece is edited several times. Each
            // pass makes the text one character shorter, and a removal that runs past the end is
            // clipped on both sides.
            for (qsizetype at = 0; at < buffer.Length(); at += 997) {
                buffer.Insert(at, u"ab");
                buffer.Remove(at + 5, 3);
                model.insert(at, u"ab");
                model.remove(at + 5, 3);
            }
        }
        QCOMPARE(cut.Text(), text.mid(50, 25000));
        QCOMPARE(copied.Text(), text.mid(100, 20000));
        // A copy of the slice has to read the same after all these edits.
        QCOMPARE(TextSlice(cut).Text(), text.mid(50, 25000));
        QRandomGenerator random(27);
        const QString problem = Problem(buffer, model, random, {});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void tst_TextBuffer::aSliceOfLargerPiecesIsPastedInTheBuffersOwn() {
    const QString text = QStringLiteral("a\u00e9\n\u4e2d").repeated(5000);
    // The buffer is a temporary and is gone after this statement, so the slice has to hold its
    // pieces by itself.
    const TextSlice slice = TextBuffer(text).Slice(3, 15000);
    // A slice made directly from a view, without a buffer, must have the same text.
    QCOMPARE(TextSlice(QStringView(text).mid(3, 15000)).Text(), slice.Text());
    // The pieces of the slice are much larger than 5 and have to be divided on the way in, while
    // the digits are parted at 4, within their first piece.
    TextBuffer buffer(QStringLiteral("0123456789"), 5);
    buffer.Paste(4, slice);
    QRandomGenerator random(28);
    const QString problem =
        Problem(buffer, "0123" + text.mid(3, 15000) + "456789", random, {QStringLiteral("Paste")});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TextBuffer::aPasteTakesTheNodesOnlyOfASliceNoOneElseHolds_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<qsizetype>("fromPieceSize"); // that of the buffer the slice is cut from
    QTest::addColumn<bool>("heldElsewhere");
    QTest::addColumn<bool>("nodesTaken");
    const qsizetype standard = TextBuffer().PieceSize();
    // The second line mixes wide and Latin-1 characters, and four cases for each line make eight
    // rows. The nodes are taken in just one of the four: with the same piece size and no other
    // holder.
    for (const QString& line :
         {QStringLiteral("some text\n"), QStringLiteral("\u4e2d\u6587 caf\u00e9\n")}) {
        const char* width = IsLatin1(line) ? "Latin-1" : "both widths";
        QTest::addRow("%s, held by no one else", width) << line << standard << false << true;
        QTest::addRow("%s, held elsewhere too", width) << line << standard << true << false;
        QTest::addRow("%s, from smaller pieces", width) << line << qsizetype(5) << false << false;
        QTest::addRow("%s, from larger pieces", width) << line << 3 * standard << false << false;
    }
}

// Only a slice no one else holds, from a buffer of the same piece size, gives its nodes to the
// buffer it is pasted into; any other is copied, and stays as it was however the buffer edits
// the pieces it took.
void tst_TextBuffer::aPasteTakesTheNodesOnlyOfASliceNoOneElseHolds() {
    QFETCH(QString, line);
    QFETCH(qsizetype, fromPieceSize);
    QFETCH(bool, heldElsewhere);
    QFETCH(bool, nodesTaken);
    // 40000 characters for the first line and 32000 for the second, so the cut from 7 to 30007
    // lies inside both.
    const QString text = line.repeated(4000);
    TextBuffer from(Alone(text), fromPieceSize);
    TextSlice slice = from.Cut(7, 30000);
    const QString cut = text.mid(7, 30000);
    // A copy of the slice is a second holder of its nodes; the optional stays empty in the rows
    // that want none.
    std::optional<TextSlice> elsewhere;
    if (heldElsewhere)
        elsewhere = slice;
    QString model = line.repeated(300);
    TextBuffer buffer(Alone(model));
    // Handing the slice over permits the buffer to take its nodes but does not oblige it to. In
    // the other cases they are copied and the slice is left as it was.
    buffer.Paste(1001, std::move(slice));
    model.insert(1001, cut);
    // Reading the slice after the move is intended: whether it is empty now tells which of the two
    // ways the buffer took.
    QCOMPARE(slice.IsEmpty(), nodesTaken);
    if (!nodesTaken)
        QCOMPARE(slice.Text(), cut);
    // Edits at short distances through the pasted part, where writing in place to a piece that is
    // still shared would change the other holder's text.
    for (qsizetype at = 0; at < buffer.Length(); at += 997) {
        buffer.Insert(at, u"ab");
        buffer.Remove(at + 5, 3);
        model.insert(at, u"ab");
        model.remove(at + 5, 3);
    }
    // Compared after the edits, as they are what could have damaged it.
    if (elsewhere)
        QCOMPARE(elsewhere->Text(), cut);
    QRandomGenerator random(29);
    QString problem = Problem(buffer, model, random, {QStringLiteral("Paste, edits")});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The buffer that was cut from is looked at last, so that the edits in the other one would
    // show here if the two still shared a piece that was written to.
    problem = Problem(from, text.left(7) + text.mid(30007), random, {QStringLiteral("Cut")});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TextBuffer::aShortCutKeepsNoneOfTheStorageItWasCutFrom_data() {
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("length");
    const qsizetype piece = TextBuffer().PieceSize();
    QTest::newRow("within a piece") << qsizetype(100) << qsizetype(10);
    // Six characters from the end of one piece and six from the start of the next, so the storage
    // of both could be kept.
    QTest::newRow("the ends of two pieces") << piece - 6 << qsizetype(12);
    QTest::newRow("the start of a piece") << piece << qsizetype(20);
}

// An undo keeps what a cut took for as long as the step lasts: a few characters of it must not
// keep the whole string they were sliced from.
void tst_TextBuffer::aShortCutKeepsNoneOfTheStorageItWasCutFrom() {
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, length);
    // Repeating a literal makes a string with storage of its own, whose holders QString counts;
    // isDetached reads that count below.
    const QString held = QStringLiteral("\u4e2d\u6587 text\n").repeated(2000);
    TextBuffer buffer;
    buffer.Insert(0, held); // sliced, not copied: the caller keeps the string
    // First proves that the buffer shares the string. Without this the check after the cut would
    // pass for a buffer that had copied everything.
    QVERIFY(!held.isDetached());
    const TextSlice slice = buffer.Cut(position, length);
    // Lets go of the buffer's own share, so that the slice is the only one that could still hold
    // on to the string.
    buffer.SetText(QString());
    // The test is the sole holder again, so the slice must have copied its few characters.
    QVERIFY(held.isDetached());
    QCOMPARE(slice.Text(), held.mid(position, length));
}

void tst_TextBuffer::randomEditsCutsAndPastesOfBothWidthsMatchAPlainString_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<int>("initialLength");
    QTest::addColumn<int>("longestEdit");
    QTest::addColumn<qsizetype>("pieceSize");
    QTest::addColumn<int>("edits");
    // The other rows use pieces of 16, 7 and 2, where nearly any edit crosses from one piece to
    // another.
    const qsizetype standard = TextBuffer().PieceSize();
    QTest::newRow("Latin-1") << 41u << "latin1" << 20000 << 3000 << standard << 300;
    QTest::newRow("both widths") << 42u << "mixed" << 20000 << 3000 << standard << 300;
    QTest::newRow("rarely wide") << 43u << "rarely wide" << 60000 << 9000 << standard << 150;
    QTest::newRow("Latin-1, small pieces") << 44u << "latin1" << 500 << 40 << qsizetype(7) << 800;
    QTest::newRow("both widths, small pieces")
        << 45u << "mixed" << 500 << 40 << qsizetype(7) << 800;
    QTest::newRow("rarely wide, small pieces")
        << 46u << "rarely wide" << 3000 << 300 << qsizetype(16) << 500;
    QTest::newRow("both widths, tiny pieces") << 47u << "mixed" << 100 << 8 << qsizetype(2) << 800;
}

void tst_TextBuffer::randomEditsCutsAndPastesOfBothWidthsMatchAPlainString() {
    QFETCH(quint32, seed);
    QFETCH(QString, alphabet);
    QFETCH(int, initialLength);
    QFETCH(int, longestEdit);
    QFETCH(qsizetype, pieceSize);
    QFETCH(int, edits);
    const QStringList characters = Alphabet(alphabet);
    QRandomGenerator random(seed);
    QString model = BufferModel::RandomText(random, characters, initialLength);
    // The model is copied for the buffer, which can therefore narrow its first text, unlike in the
    // test of random edits further up.
    TextBuffer buffer(Alone(model), pieceSize);
    // A slice with the text it was taken with, so that it can be pasted into the model and
    // compared at the end.
    QList<std::pair<TextSlice, QString>> slices;
    QStringList held; // texts inserted and kept, which the buffer slices rather than narrows
    QStringList done;
    // A range that lies inside the model: the position may be its end, and the length is cut to
    // what follows and may be 0. It reads the model's size at each call, so it has to be called
    // before the edit.
    const auto someRange = [&] {
        const qsizetype position = random.bounded(model.size() + 1);
        const qsizetype length =
            std::min<qsizetype>(random.bounded(longestEdit + 1), model.size() - position);
        return std::pair{position, length};
    };
    for (int i = 0; i < edits; ++i) {
        // Of twelve numbers, three insert, two remove, one appends, two cut, one slices and three
        // paste. With no slice at hand a paste does nothing, and the texts are compared all the
        // same.
        const int kind = random.bounded(12);
        if (kind < 3) {
            const qsizetype position = random.bounded(model.size() + 1);
            const QString text =
                BufferModel::RandomText(random, characters, random.bounded(longestEdit) + 1);
            // A wide character would be lost here, so the bytes are used only after the text was
            // found to be Latin-1.
            const QByteArray bytes = text.toLatin1();
            // Kind 0 passes bytes if the text allows it and kind 1 a UTF-16 view. The rest, wide
            // texts of kind 0 among them, go in as a string: shared for the moment, kept in the
            // list of held texts, or as a copy that the buffer has to itself.
            if (kind == 0 && IsLatin1(text))
                buffer.Insert(position, QLatin1StringView(bytes));
            else if (kind == 1)
                buffer.Insert(position, QStringView(text));
            else if (const int how = random.bounded(3); how == 0)
                buffer.Insert(position, text);
            else if (how == 1)
                buffer.Insert(position, held.emplaceBack(text));
            else
                buffer.Insert(position, Alone(text));
            model.insert(position, text);
            done << QStringLiteral("Insert(%1, %2 chars)").arg(position).arg(text.size());
        } else if (kind < 5) {
            const auto [position, length] = someRange();
            buffer.Remove(position, length);
            model.remove(position, length);
            done << QStringLiteral("Remove(%1, %2)").arg(position).arg(length);
        } else if (kind < 6) {
            const QString text =
                BufferModel::RandomText(random, characters, random.bounded(longestEdit) + 1);
            // Chooses between the overload for bytes and the one for strings, so both widths are
            // appended.
            if (IsLatin1(text))
                buffer.Append(text.toLatin1());
            else
                buffer.Append(text);
            model += text;
            done << QStringLiteral("Append(%1 chars)").arg(text.size());
        } else if (kind < 8) {
            const auto [position, length] = someRange();
            // The expected text has to be read from the model before the range is removed from it
            // in the next line.
            slices.append({buffer.Cut(position, length), model.mid(position, length)});
            model.remove(position, length);
            done << QStringLiteral("Cut(%1, %2)").arg(position).arg(length);
        } else if (kind < 9) {
            const auto [position, length] = someRange();
            slices.append({buffer.Slice(position, length), model.mid(position, length)});
            done << QStringLiteral("Slice(%1, %2)").arg(position).arg(length);
        } else if (!slices.isEmpty()) {
            // A slice pasted as a copy, by its own nodes, or by a copy of it that is handed over
            // while the list still holds it (so that its nodes are copied all the same).
            const qsizetype position = random.bounded(model.size() + 1);
            const qsizetype index = random.bounded(slices.size());
            // A copy and not a reference, since one of the ways below takes the entry out of the
            // list and the model needs the text after that.
            const QString text = slices.at(index).second;
            if (const int how = random.bounded(3); how == 0) {
                buffer.Paste(position, slices.at(index).first);
                done << QStringLiteral("Paste(%1, %2 chars)").arg(position).arg(text.size());
            } else if (how == 1) {
                // Taking it from the list leaves this variable as the only holder. The slice came
                // from this same buffer, so the piece size fits too and the nodes have to be
                // taken.
                TextSlice slice = slices.takeAt(index).first;
                buffer.Paste(position, std::move(slice));
                if (!slice.IsEmpty())
                    QFAIL("a slice no one else held kept its nodes");
                done << QStringLiteral("Paste(%1, %2 chars taken)").arg(position).arg(text.size());
            } else {
                // The list keeps its entry, so this slice has a second holder even though it is
                // moved.
                TextSlice copy = slices.at(index).first;
                buffer.Paste(position, std::move(copy));
                done << QStringLiteral("Paste(%1, %2 chars held)").arg(position).arg(text.size());
            }
            model.insert(position, text);
        }
        // Dropping the oldest entry lets shared pieces lose a holder while the buffer may still
        // use them, and keeps the list at eight.
        if (slices.size() > 8)
            slices.removeFirst();
        // The same for the strings: the buffer may become the sole holder of one it has sliced.
        if (held.size() > 8)
            held.removeFirst();
        // Run after each edit with the whole history, so that a failure names the steps that led
        // to it.
        const QString problem = Problem(buffer, model, random, done);
        if (!problem.isEmpty())
            QFAIL(qPrintable(problem));
    }
    // The slices still in the list have outlived the edits made since they were taken, and must
    // read as they did then.
    for (const auto& [slice, text] : slices)
        QCOMPARE(slice.Text(), text);
}

// The buffer needs no window system, so a QCoreApplication will do. The .moc file included below
// has the meta-object code of the test class, which Q_OBJECT requires when a class is declared in
// a source file.
QTEST_GUILESS_MAIN(tst_TextBuffer)
#include "tst_TextBuffer.moc"
