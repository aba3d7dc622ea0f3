#include "files/LoadCost.h"

#include <QTest>

// The estimates of what a document costs to load or to paste.
class tst_LoadCost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theShapeCountsCharactersLinesAndTheLongestLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("lines");
        QTest::addColumn<qint64>("longest");
        QTest::newRow("empty") << QString() << qint64(1) << qint64(0);
        QTest::newRow("line feeds only") << QString(5, '\n') << qint64(6) << qint64(0);
        QTest::newRow("longest in the middle") << "ab\nabcd\nabc" << qint64(3) << qint64(4);
        QTest::newRow("longest last, no final break") << "a\nabc" << qint64(2) << qint64(3);
        QTest::newRow("paragraph separators break lines too")
            << QStringLiteral("ab\u2029abc\u2028de") << qint64(2) << qint64(6);
    }
    void theShapeCountsCharactersLinesAndTheLongestLine() {
        QFETCH(QString, text);
        QFETCH(qint64, lines);
        QFETCH(qint64, longest);
        const TextShape shape = ShapeOf(text);
        QCOMPARE(shape.Characters, text.size());
        QCOMPARE(shape.Lines, lines);
        QCOMPARE(shape.LongestLine, longest);
    }

    // A paste keeps two copies of its characters, the buffer's and the undo history's; the
    // lines of the text and the length of its longest line add little beside them.
    void theCostFollowsTheCharacters() {
        const qint64 size = 1 << 20;
        const qint64 lines80 = TextAreaCost({size, size / 80 + 1, 79});
        QVERIFY(TextAreaCost({2 * size, size / 40 + 1, 79}) - lines80 >= 4 * size);
        QVERIFY(TextAreaCost({size, size + 1, 0}) - lines80 < size);
        QVERIFY(TextAreaCost({size, 1, size}) - lines80 < size);
        QVERIFY(TextAreaCost({size, 1, size}) > lines80);
    }

    // A load costs what its text will take in the buffer, judged from the file's first bytes:
    // a byte a Latin-1 character, two any other, a little more for the undo of a removal.
    void aLoadCostsWhatItsTextWillTakePerByteOfTheFile_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<double>("least"); // bytes of memory per byte of the file
        QTest::addColumn<double>("most");
        const QByteArray ascii(4096, 'a');
        QTest::newRow("ASCII") << ascii << 1.0 << 1.2;
        QTest::newRow("Latin-1 in UTF-8")
            << QByteArray("caf\xc3\xa9 ").repeated(600) << 0.85 << 1.0;
        QTest::newRow("Windows-1252 without 0x80-0x9F") << (ascii + "\xe9") << 1.0 << 1.2;
        QTest::newRow("Windows-1252 with 0x80-0x9F") << (ascii + "\x80") << 2.0 << 2.7;
        QTest::newRow("beyond Latin-1 in UTF-8, three bytes each")
            << QByteArray("\xe4\xb8\x80").repeated(1000) << 0.67 << 0.9;
        QTest::newRow("UTF-16 behind its mark")
            << QByteArray("\xff\xfe") + QByteArray("a\0", 2).repeated(2000) << 1.0 << 1.4;
        QTest::newRow("UTF-16 without a mark") << QByteArray("a\0", 2).repeated(2000) << 1.0 << 1.4;
    }
    void aLoadCostsWhatItsTextWillTakePerByteOfTheFile() {
        QFETCH(QByteArray, head);
        QFETCH(double, least);
        QFETCH(double, most);
        const qint64 size = qint64(1) << 30;
        const double perByte = double(LoadCost(2 * size, head) - LoadCost(size, head)) / size;
        QVERIFY2(perByte >= least && perByte <= most, qPrintable(QString::number(perByte)));
        // What any load takes besides, a block and a segment shaped, is small and fixed.
        QVERIFY(LoadCost(0, head) < 48 << 20);
        QVERIFY(LoadCost(0, head) > 1 << 20);
    }

    void nothingFitsWhenTheLimitIsAlreadyPassed() {
        QVERIFY(FitsInMemory(100, 100));
        QVERIFY(!FitsInMemory(101, 100));
        QVERIFY(!FitsInMemory(0, -1));
    }
};

QTEST_MAIN(tst_LoadCost)
#include "tst_LoadCost.moc"
