#include "files/LoadCost.h"

#include <QTest>

// The estimate of what a document costs to load, from the shape of its text.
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

    void nothingFitsWhenTheLimitIsAlreadyPassed() {
        QVERIFY(FitsInMemory(100, 100));
        QVERIFY(!FitsInMemory(101, 100));
        QVERIFY(!FitsInMemory(0, -1));
    }
};

QTEST_MAIN(tst_LoadCost)
#include "tst_LoadCost.moc"
