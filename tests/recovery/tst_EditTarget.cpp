/*
 * Checks ApplyEdits on both of its targets, a plain QString and a TextBuffer, against results
 * worked out with QString alone. RandomEdits makes runs of edits together with the text they must
 * give, and the tests replay them. Other tests make a thousand replacements in one edit and undo
 * them, or put one edit that does not fit between two good ones. Positions in an edit always refer
 * to the text as the edits before it left it.
 */
#include "recovery/EditTarget.h"
#include "text/TextBuffer.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A random run of edits that fit a text of the given length, with what each leaves.
std::vector<RecordedEdit> RandomEdits(QRandomGenerator& random, QString text, int count,
                                      QString& result) {
    // The text comes by value and is changed along with the list, so each new edit is chosen to
    // fit what the earlier ones left. The final text goes out through result.
    std::vector<RecordedEdit> edits;
    for (int i = 0; i < count; ++i) {
        const qint64 length = text.size();
        switch (random.bounded(3)) {
        case 0: {
            // One more than the length, so that an insertion at the very end can come up, and the
            // only place in an empty text, 0, is valid.
            const qint64 at = random.bounded(length + 1);
            const QString inserted = QString::number(random.generate(), 36);
            edits.push_back({RecordedEdit::Insert, at, 0, inserted, {}});
            text.insert(at, inserted);
            break;
        }
        case 1: {
            const qint64 at = random.bounded(length + 1);
            // At most 20 units and never past the end; with length 5 and at 3 it is 0, 1 or 2. A
            // removal of nothing is a valid edit.
            const qint64 size = random.bounded(qMin<qint64>(length - at, 20) + 1);
            edits.push_back({RecordedEdit::Remove, at, size, {}, {}});
            text.remove(at, size);
            break;
        }
        default: {
            // Replaced by one text, or each by a text of its own, in one case or the other.
            const bool own = random.bounded(2) == 1;
            // Lengths of 0 to 2 and new texts of 0 to 3 units cover pure insertion, pure removal
            // and both at once. Positions rise without overlapping; with size 0 the same one may
            // come twice, and a short text may get none.
            const qint64 size = random.bounded(3);
            const int each = int(random.bounded(4));
            std::vector<qint64> positions;
            for (qint64 at = random.bounded(10); at + size <= length;
                 at += size + random.bounded(10))
                positions.push_back(at);
            QString texts;
            for (size_t p = 0; p < (own ? positions.size() : 1); ++p)
                texts += QString(each, random.bounded(2) ? QLatin1Char('r') : QLatin1Char('R'));
            // From the last to the first, because all positions refer to the text before this
            // edit: a change at the back leaves those in front valid. For two insertions at one
            // place this also puts the first text before the second.
            for (size_t p = positions.size(); p-- > 0;)
                text.replace(positions[p], size,
                             own ? texts.mid(qsizetype(p) * each, each) : texts);
            // Texts of their own travel as one joined string with equal shares, here each units
            // for every position; otherwise it is the single text used everywhere.
            edits.push_back({own ? RecordedEdit::ReplaceEachOwn : RecordedEdit::ReplaceEach, 0,
                             size, texts, positions});
        }
        }
    }
    result = text;
    return edits;
}

} // namespace

// Lets a RecordedEdit be a column of test data, for addColumn and QFETCH below.
Q_DECLARE_METATYPE(RecordedEdit)

// A record's edits applied to the editor's buffer or to a string give the same text as made
// them, and an edit that does not fit stops them.
class tst_EditTarget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void editsRebuildTheText_data() {
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("a string") << 0;
        QTest::newRow("a buffer of small pieces") << 16;
        QTest::newRow("a buffer of usual pieces") << 4096;
    }
    void editsRebuildTheText() {
        QFETCH(int, pieceSize);
        // The fixed seed gives every row the same texts and edits, so the string and both buffers
        // are tested on the same runs.
        QRandomGenerator random(99);
        for (int round = 0; round < 200; ++round) {
            const QString start = QString(int(random.bounded(300)), QLatin1Char('s'));
            QString expected;
            const auto edits = RandomEdits(random, start, 1 + int(random.bounded(30)), expected);
            AppliedEdits applied;
            QString got;
            if (pieceSize == 0) {
                got = start;
                StringTarget target(got);
                applied = ApplyEdits(edits, target);
            } else {
                TextBuffer buffer(start, pieceSize);
                BufferTarget target(buffer);
                applied = ApplyEdits(edits, target);
                got = buffer.Text();
            }
            // Counts whole edits, not the single replacements within one.
            QCOMPARE(applied.Applied, edits.size());
            QVERIFY(!applied.Stopped);
            QCOMPARE(got, expected);
        }
    }

    void aThousandReplacementsInABufferGiveTheText() {
        QString text;
        std::vector<qint64> positions;
        for (int i = 0; i < 1000; ++i) {
            // Each "a cat " is 6 units with its cat at the third, so the positions are 2, 8, 14
            // and so on.
            positions.push_back(text.size() + 2);
            text += QStringLiteral("a cat ");
        }
        TextBuffer buffer(text, 64);
        BufferTarget target(buffer);
        const AppliedEdits applied = ApplyEdits(
            {{RecordedEdit::ReplaceEach, 0, 3, QStringLiteral("tiger"), positions}}, target);
        QCOMPARE(applied.Applied, size_t(1));
        const QString tigers =
            QString(text).replace(QStringLiteral("cat"), QStringLiteral("tiger"));
        QCOMPARE(buffer.Text(), tigers);
        // And back, each tiger to a cat of its own case.
        QString cats;
        std::vector<qint64> tigerPositions;
        for (size_t i = 0; i < positions.size(); ++i) {
            // Each tiger before this one made the text 2 units longer: the second cat stood at 8,
            // its tiger stands at 8 + 2 = 10.
            tigerPositions.push_back(positions[i] + 2 * qint64(i));
            // Every third one, from the first, is in capitals. All are 3 units long, so the 3000
            // units share out evenly over 1000 positions.
            cats += i % 3 ? QStringLiteral("cat") : QStringLiteral("CAT");
        }
        QCOMPARE(ApplyEdits({{RecordedEdit::ReplaceEachOwn, 0, 5, cats, tigerPositions}}, target)
                     .Applied,
                 size_t(1));
        // The old positions still hold in text, as CAT is as long as cat.
        for (size_t i = 0; i < positions.size(); i += 3)
            text.replace(positions[i], 3, QStringLiteral("CAT"));
        QCOMPARE(buffer.Text(), text);
        QCOMPARE(buffer.StructureFault(), QString());
    }

    // The bad edit meets "abc", 3 units long, since a good insertion runs before it. So an
    // insertion at 3 would still fit but one at 4 does not, and a removal of 2 units from 2 would
    // end at 4.
    void anEditOutsideTheTextStopsThem_data() {
        QTest::addColumn<RecordedEdit>("bad");
        QTest::newRow("insertion past the end")
            << RecordedEdit{RecordedEdit::Insert, 4, 0, QStringLiteral("x"), {}};
        QTest::newRow("insertion before the start")
            << RecordedEdit{RecordedEdit::Insert, -1, 0, QStringLiteral("x"), {}};
        QTest::newRow("removal past the end") << RecordedEdit{RecordedEdit::Remove, 2, 2, {}, {}};
        QTest::newRow("removal of a negative length")
            << RecordedEdit{RecordedEdit::Remove, 1, -1, {}, {}};
        QTest::newRow("overlapping replacements")
            << RecordedEdit{RecordedEdit::ReplaceEach, 0, 2, QStringLiteral("y"), {0, 1}};
        QTest::newRow("replacements out of order")
            << RecordedEdit{RecordedEdit::ReplaceEach, 0, 1, QStringLiteral("y"), {2, 0}};
        QTest::newRow("a replacement past the end")
            << RecordedEdit{RecordedEdit::ReplaceEach, 0, 1, QStringLiteral("y"), {3}};
        QTest::newRow("texts of their own that do not share out evenly")
            << RecordedEdit{RecordedEdit::ReplaceEachOwn, 0, 1, QStringLiteral("xyz"), {0, 1}};
        QTest::newRow("texts of their own with no positions")
            << RecordedEdit{RecordedEdit::ReplaceEachOwn, 0, 1, QStringLiteral("xy"), {}};
        QTest::newRow("overlapping replacements by texts of their own")
            << RecordedEdit{RecordedEdit::ReplaceEachOwn, 0, 2, QStringLiteral("xy"), {0, 1}};
        // Each position is valid by itself, but 1000 texts of 1000 units make a million, over the
        // limit of 100000 that the test passes to ApplyEdits.
        QTest::newRow("replacements that would grow the text past what it can hold")
            << RecordedEdit{RecordedEdit::ReplaceEach, 0, 0, QString(1000, QLatin1Char('y')),
                            std::vector<qint64>(1000, 1)};
    }
    void anEditOutsideTheTextStopsThem() {
        QFETCH(RecordedEdit, bad);
        QString text = QStringLiteral("ab");
        StringTarget target(text);
        const std::vector<RecordedEdit> edits = {
            {RecordedEdit::Insert, 2, 0, QStringLiteral("c"), {}},
            bad,
            {RecordedEdit::Insert, 0, 0, QStringLiteral("never"), {}}};
        const AppliedEdits applied = ApplyEdits(edits, target, 100000);
        QCOMPARE(applied.Applied, size_t(1));
        QVERIFY(applied.Stopped);
        // The good edit before stays, the bad one leaves no part of itself behind, even where its
        // first position would have fitted, and the one after is not tried.
        QCOMPARE(text, QStringLiteral("abc"));
    }
};

QTEST_GUILESS_MAIN(tst_EditTarget)
#include "tst_EditTarget.moc"
