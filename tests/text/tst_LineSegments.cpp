/*
 * Checks that the segments of a long line begin between grapheme clusters and follow each other in
 * order. A row gives a cluster and the offset in it that is laid on the first three nominal cuts.
 * The line goes into a TextBuffer between two others, and Start and Of are asked about it in
 * offsets counted from the line's own beginning. Start tells where a segment begins and Of which
 * segment an offset falls in, so the two must agree.
 */
#include "text/LineSegments.h"
#include "text/TextBuffer.h"

#include <QTest>
#include <QTextBoundaryFinder>

using LineSegments::SegmentLength;

class tst_LineSegments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noBoundarySplitsACluster_data();
    void noBoundarySplitsACluster();
};

void tst_LineSegments::noBoundarySplitsACluster_data() {
    QTest::addColumn<QString>("cluster");
    QTest::addColumn<int>("cut"); // where in the cluster the segment would begin
    const QString man = QString::fromUcs4(U"\U0001F468");
    const QString woman = QString::fromUcs4(U"\U0001F469");
    QTest::newRow("a blank and a combining mark") << u" \u0301"_qs << 1;
    QTest::newRow("a blank and two combining marks, cut after the first")
        << u" \u0301\u0323"_qs << 2;
    // The two emoji take two UTF-16 units each, so the joiner is unit 2 and a cut of 3 lands just
    // behind it.
    QTest::newRow("before a zero-width joiner") << man + u"\u200d"_qs + woman << 2;
    QTest::newRow("after a zero-width joiner") << man + u"\u200d"_qs + woman << 3;
    QTest::newRow("a surrogate pair") << QString::fromUcs4(U"\U0001F600") << 1;
    QTest::newRow("a blank and a surrogate pair") << QString::fromUcs4(U" \U0001F600") << 2;
    QTest::newRow("a variation selector") << u"\u2764\ufe0f"_qs << 1;
}

// Each cluster straddles 4096 * k, where a segment would begin, in a line of letters alone and
// in a line of words; the boundaries are checked against Qt's own grapheme clusters.
void tst_LineSegments::noBoundarySplitsACluster() {
    QFETCH(QString, cluster);
    QFETCH(int, cut);
    for (const QString& filler : {QStringLiteral("x"), QStringLiteral("word ")}) {
        // Four segments and a remainder: at 4096 the line of 'x' has 16384 + 100 characters, hence
        // the count of 5 below. The replacements keep that length, as they overwrite as many
        // characters as they put in.
        QString line = filler.repeated(4 * SegmentLength / filler.size() + 100);
        for (qsizetype k = 1; k <= 3; ++k)
            line.replace(k * SegmentLength - cut, cluster.size(), cluster);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, line);
        clusters.setPosition(SegmentLength);
        // If the cut were a cluster boundary already, the row would pass without proving anything.
        QVERIFY2(!clusters.isAtBoundary(), "the cluster does not straddle the cut");

        const QString first = QStringLiteral("first line\n");
        const TextBuffer buffer(first + line + QStringLiteral("\nlast"));
        const qsizetype start = first.size();
        const qsizetype length = line.size();
        const qsizetype count = LineSegments::Count(length);
        QCOMPARE(count, 5);
        qsizetype previous = 0;
        for (qsizetype index = 1; index < count; ++index) {
            const qsizetype at = LineSegments::Start(buffer, start, length, index);
            const QString where = QStringLiteral("segment %1 of a line of '%2' begins at %3")
                                      .arg(index)
                                      .arg(filler)
                                      .arg(at);
            clusters.setPosition(at);
            QVERIFY2(clusters.isAtBoundary(), qPrintable(where + ", inside a cluster"));
            // A segment may begin before its nominal place, to take a whole cluster with it, but
            // not after it.
            QVERIFY2(at > previous && at <= index * SegmentLength,
                     qPrintable(where + ", out of its place"));
            QVERIFY2(LineSegments::Of(buffer, start, length, at) == index &&
                         LineSegments::Of(buffer, start, length, at - 1) == index - 1,
                     qPrintable(where + ", but Of disagrees"));
            previous = at;
        }
        // The position at the line's end belongs to the last segment and does not open a sixth.
        QCOMPARE(LineSegments::Of(buffer, start, length, length), count - 1);
    }
}

QTEST_GUILESS_MAIN(tst_LineSegments)
#include "tst_LineSegments.moc"
