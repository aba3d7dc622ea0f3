#include "files/ReloadedText.h"

#include <QTest>

// A file read again, put in place of the text: only what differs is changed, and the caret
// stays on its line.
class tst_ReloadedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyWhatDiffersIsReplaced_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("lines appended") << "one\ntwo\n"
                                        << "one\ntwo\nthree\nfour\n"
                                        << qsizetype(8) << ""
                                        << "three\nfour\n";
        QTest::newRow("a line put first") << "one\ntwo\n"
                                          << "zero\none\ntwo\n"
                                          << qsizetype(0) << ""
                                          << "zero\n";
        QTest::newRow("a word changed") << "one two three"
                                        << "one 2 three" << qsizetype(4) << "two"
                                        << "2";
        // The shortest change, wherever it falls: "one\nt" and "hree\n" are shared.
        QTest::newRow("a line removed") << "one\ntwo\nthree\n"
                                        << "one\nthree\n"
                                        << qsizetype(5) << "wo\nt"
                                        << "";
        QTest::newRow("all of it") << "abc"
                                   << "xyz" << qsizetype(0) << "abc"
                                   << "xyz";
        // Most of the text new: it goes in whole rather than as a copy of its middle.
        QTest::newRow("most of it") << "abcdefgh"
                                    << "aXYZWVUh" << qsizetype(0) << "abcdefgh"
                                    << "aXYZWVUh";
        QTest::newRow("half of it") << "abcdefgh"
                                    << "abXYZWgh" << qsizetype(2) << "cdef"
                                    << "XYZW";
        QTest::newRow("doubled") << "abcd"
                                 << "abcdabcd" << qsizetype(4) << ""
                                 << "abcd";
        QTest::newRow("emptied") << "abc"
                                 << "" << qsizetype(0) << "abc"
                                 << "";
        QTest::newRow("filled") << ""
                                << "abc" << qsizetype(0) << ""
                                << "abc";
        // The start and end shared must not overlap where the text repeats.
        QTest::newRow("a repeat grown") << "aaaa"
                                        << "aaaaaa" << qsizetype(4) << ""
                                        << "aa";
        QTest::newRow("a repeat shrunk") << "abab"
                                         << "ab" << qsizetype(2) << "ab"
                                         << "";
    }
    void onlyWhatDiffersIsReplaced() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(qsizetype, position);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        // Pieces of three characters make the comparison cross pieces.
        for (const qsizetype pieceSize : {qsizetype(3), qsizetype(4096)}) {
            TextBuffer buffer(before, pieceSize);
            const std::optional<SliceChange> change =
                ReplaceDiffering(buffer, TextBuffer(after, buffer.PieceSize()));
            QVERIFY(change);
            QCOMPARE(buffer.Text(), after);
            QCOMPARE(change->Position, position);
            QCOMPARE(change->Removed.Text(), removed);
            QCOMPARE(change->Inserted.Text(), inserted);
        }
    }

    void anEqualTextChangesNothing() {
        TextBuffer buffer(QStringLiteral("one\ntwo\n"), 3);
        QVERIFY(!ReplaceDiffering(buffer, TextBuffer(QStringLiteral("one\ntwo\n"), 3)));
        QCOMPARE(buffer.Text(), QStringLiteral("one\ntwo\n"));
    }

    // Over a few blocks of the end's comparison, a difference at any place is found exactly.
    void aDifferenceInALargeTextIsFoundWhereItIs_data() {
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("near the start") << qsizetype(17);
        QTest::newRow("at a block of the end") << qsizetype(300000 - 65536);
        QTest::newRow("past a block of the end") << qsizetype(300000 - 65537);
        QTest::newRow("in the middle") << qsizetype(150001);
        QTest::newRow("the last character") << qsizetype(299999);
    }
    void aDifferenceInALargeTextIsFoundWhereItIs() {
        QFETCH(qsizetype, at);
        QString before;
        for (int line = 0; before.size() < 300000; ++line)
            before += QString::number(line) + QLatin1Char('\n');
        before.truncate(300000);
        QString after = before;
        after[at] = QLatin1Char('#');
        TextBuffer buffer(before);
        const std::optional<SliceChange> change =
            ReplaceDiffering(buffer, TextBuffer(after, buffer.PieceSize()));
        QVERIFY(change);
        QCOMPARE(change->Position, at);
        QCOMPARE(change->Removed.Text(), before.mid(at, 1));
        QCOMPARE(change->Inserted.Text(), QStringLiteral("#"));
        QCOMPARE(buffer.Text(), after);
    }

    // Tens of megabytes are compared in parts side by side: a difference in any part, or at
    // the edge of one, is found where it is, from the start and from the end.
    void aDifferenceInATextComparedInPartsIsFoundWhereItIs_data() {
        QTest::addColumn<qsizetype>("at");
        constexpr qsizetype Size = 40 << 20;
        // Two parts of 20 MiB, rounded to the compared blocks.
        constexpr qsizetype Edge = 20 << 20;
        QTest::newRow("near the start") << qsizetype(5);
        QTest::newRow("before the edge of two parts") << Edge - 1;
        QTest::newRow("at the edge of two parts") << Edge;
        QTest::newRow("in the second part") << Edge + 12345;
        QTest::newRow("near the end") << Size - 3;
        QTest::newRow("nowhere") << qsizetype(-1);
    }
    void aDifferenceInATextComparedInPartsIsFoundWhereItIs() {
        QFETCH(qsizetype, at);
        QByteArray before(40 << 20, 'x');
        for (qsizetype i = 80; i < before.size(); i += 81)
            before[i] = '\n';
        QByteArray after = before;
        after.detach();
        if (at >= 0)
            after[at] = '#';
        TextBuffer buffer;
        buffer.Append(before);
        TextBuffer read;
        read.Append(after);
        const std::optional<SliceChange> change = ReplaceDiffering(buffer, std::move(read));
        if (at < 0) {
            QVERIFY(!change);
            return;
        }
        QVERIFY(change);
        QCOMPARE(change->Position, at);
        QCOMPARE(change->Removed.Text(), QString(QLatin1Char(before[at])));
        QCOMPARE(change->Inserted.Text(), QStringLiteral("#"));
        QCOMPARE(buffer.Length(), before.size());
        QCOMPARE(buffer.At(at), QLatin1Char('#'));
    }

    // One text held as UTF-16 (a string someone else holds too), the other one byte a
    // character: they are compared character by character, not by their bytes.
    void textsHeldInDifferentWidthsAreComparedByTheirCharacters() {
        QString before;
        for (int line = 0; before.size() < 300000; ++line)
            before += QString::number(line) + QLatin1Char('\n');
        QByteArray after = before.toLatin1();
        after[200000] = '#';
        TextBuffer buffer(before); // before is still held here: its pieces stay UTF-16
        TextBuffer read;
        read.Append(after);
        const std::optional<SliceChange> change = ReplaceDiffering(buffer, std::move(read));
        QVERIFY(change);
        QCOMPARE(change->Position, qsizetype(200000));
        QCOMPARE(change->Inserted.Text(), QStringLiteral("#"));
        QCOMPARE(buffer.Text(), QString::fromLatin1(after));
    }

    void theCaretKeepsItsLineAndColumnWhereTheyAreStillThere_data() {
        QTest::addColumn<qsizetype>("line");
        QTest::addColumn<qsizetype>("column");
        QTest::addColumn<qsizetype>("position");
        // one\ntwo three\n\nfour
        QTest::newRow("both there") << qsizetype(1) << qsizetype(4) << qsizetype(8);
        QTest::newRow("the line shorter") << qsizetype(0) << qsizetype(9) << qsizetype(3);
        QTest::newRow("an empty line") << qsizetype(2) << qsizetype(5) << qsizetype(14);
        QTest::newRow("the line gone") << qsizetype(7) << qsizetype(2) << qsizetype(17);
        QTest::newRow("the line gone, a long column")
            << qsizetype(7) << qsizetype(9) << qsizetype(19);
    }
    void theCaretKeepsItsLineAndColumnWhereTheyAreStillThere() {
        QFETCH(qsizetype, line);
        QFETCH(qsizetype, column);
        QFETCH(qsizetype, position);
        const TextBuffer buffer(QStringLiteral("one\ntwo three\n\nfour"));
        QCOMPARE(PositionOnLine(buffer, line, column), position);
    }
};

QTEST_GUILESS_MAIN(tst_ReloadedText)
#include "tst_ReloadedText.moc"
