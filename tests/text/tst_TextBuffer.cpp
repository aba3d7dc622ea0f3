#include "BufferModel.h"
#include "text/TextBuffer.h"

#include <QTest>

namespace {
const QStringList Letters = {"a", "b", "c", " ", "\n"};
const QStringList Breaks = {"\n", "\n", "\r", "x"};
const QStringList Wide = {"a",          "\n",
                          "\r\n",       QString::fromUcs4(U"\U0001F600"),
                          u"\u00e9"_qs, QString::fromUcs4(U"\U00010400")};

QStringList Alphabet(const QString& name) {
    if (name == "breaks")
        return Breaks;
    if (name == "wide")
        return Wide;
    return Letters;
}
} // namespace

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
    void insertingItsOwnPieceCopiesItFirst();
    void rangesOutsideTheTextAreClipped();
    void randomEditsMatchAPlainString_data();
    void randomEditsMatchAPlainString();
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
    QCOMPARE(BufferModel::PiecesOf(buffer, 0, 0), QString());
}

void tst_TextBuffer::theConstructorIndexesTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << "hello";
    QTest::newRow("only a break") << "\n";
    QTest::newRow("breaks only") << "\n\n\n";
    QTest::newRow("ends in a break") << "one\ntwo\n";
    QTest::newRow("CR LF is two characters") << "one\r\ntwo\r\n\r";
    QTest::newRow("lone CR is no break") << "a\rb";
    QTest::newRow("surrogate pairs") << QString::fromUcs4(U"\U0001F600\n\U0001F600x");
    QTest::newRow("huge line") << QString(300000, QLatin1Char('x')) + "\nend";
}

void tst_TextBuffer::theConstructorIndexesTheText() {
    QFETCH(QString, text);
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
    QTest::newRow("remove the LF of CR LF") << "a\r\nb" << 2LL << 1LL << QString() << "a\rb";
    QTest::newRow("insert between CR and LF") << "a\r\nb" << 2LL << 0LL << "x"
                                              << "a\rx\nb";
    QTest::newRow("replace across a break") << "ab\ncd" << 1LL << 3LL << "X\nY"
                                            << "aX\nYd";
    QTest::newRow("insert a pair") << "ab" << 1LL << 0LL << pair << "a" + pair + "b";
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
    for (int i = 0; i < 10; ++i)
        lines += QStringLiteral("line %1 ab\n").arg(i);
    QTest::newRow("remove where small pieces meet")
        << lines << 10LL << 20LL << QString() << lines.left(10) + lines.mid(30);
    QTest::newRow("remove from the start into a piece")
        << lines << 0LL << 30LL << QString() << lines.mid(30);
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
    for (qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(3), qsizetype(16)}) {
        TextBuffer buffer(text, pieceSize);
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
        const QString piece = BufferModel::RandomText(random, Wide, random.bounded(5000));
        buffer.Append(piece);
        model += piece;
    }
    const QString problem = BufferModel::Difference(buffer, model, random);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TextBuffer::setTextReplacesEverything() {
    TextBuffer buffer(QStringLiteral("old\ntext"));
    buffer.Insert(3, u"er");
    buffer.SetText(QStringLiteral("new\n\ntext\n"));
    QRandomGenerator random(4);
    const QString problem = BufferModel::Difference(buffer, "new\n\ntext\n", random);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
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
    QString whole = TextBuffer(loaded).Text();
    loaded[0] = u'x';
    inserted[0] = u'x';
    whole[1] = u'x';
    QCOMPARE(buffer.At(0), u'a');
    QCOMPARE(buffer.At(100), u'b');
    buffer.Insert(0, u"y");
    buffer.Remove(1, 10);
    QCOMPARE(inserted.count(u'b'), 29999);
    QCOMPARE(loaded.count(u'a'), 49999);
    QCOMPARE(buffer.Text(), "y" + QString(90, u'a') + QString(30000, u'b') + QString(49900, u'a'));
}

void tst_TextBuffer::insertingItsOwnPieceCopiesItFirst() {
    for (const qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(4)}) {
        TextBuffer buffer(QStringLiteral("abc\ndefgh"), pieceSize);
        buffer.Insert(1, u"x"); // a piece of its own storage
        QStringView first;
        buffer.ForEachPiece(0, buffer.Length(), [&](QStringView piece) {
            if (first.isNull())
                first = piece;
        });
        const QString expected = first.toString() + buffer.Text();
        buffer.Insert(0, first);
        QCOMPARE(buffer.Text(), expected);
    }
}

void tst_TextBuffer::rangesOutsideTheTextAreClipped() {
    TextBuffer buffer(QStringLiteral("abc"));
    QCOMPARE(buffer.Text(1, 10), "bc");
    QCOMPARE(buffer.Text(-2, 3), "abc");
    QCOMPARE(BufferModel::PiecesOf(buffer, 2, 5), "c");
    buffer.Insert(10, u"d");
    buffer.Insert(-1, QStringLiteral("0"));
    QCOMPARE(buffer.Text(), "0abcd");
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
    TextBuffer buffer(model, pieceSize);
    QStringList done;
    for (int i = 0; i < edits; ++i) {
        const int kind = random.bounded(10);
        if (kind < 5) {
            const qsizetype position = random.bounded(model.size() + 1);
            const QString text =
                BufferModel::RandomText(random, characters, random.bounded(longestEdit) + 1);
            buffer.Insert(position, text);
            model.insert(position, text);
            done << QStringLiteral("Insert(%1, %2 chars)").arg(position).arg(text.size());
        } else if (kind < 9) {
            const qsizetype position = random.bounded(model.size() + 1);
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
        const QString problem = BufferModel::Difference(buffer, model, random);
        if (!problem.isEmpty())
            QFAIL(qPrintable(problem + " after " + done.join(", ")));
    }
}

QTEST_GUILESS_MAIN(tst_TextBuffer)
#include "tst_TextBuffer.moc"
