/*
 * Checks how the texts of settings become numbers and how singles become text again. A text that
 * cannot be converted throws a Failure, whose number is 13 for text that is no number and 6 for a
 * number out of range. The tables put one text through several conversions, which shows where
 * their ranges differ.
 */
#include "platform/Failure.h"
#include "settings/Conversions.h"

#include <QTest>

class tst_Conversions : public QObject {
    Q_OBJECT

    template <typename F> static int FailureNumberOf(F convert) {
        // Gives 0 when nothing is thrown, so 0 in the tables stands for success. An exception of
        // another type is not caught and fails the case.
        try {
            convert();
        } catch (const Failure& failure) {
            return failure.Number;
        }
        return 0;
    }

private Q_SLOTS:
    void wholeNumbersConvert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("width") << "8925" << qint64(8925);
        QTest::newRow("negative") << "-120" << qint64(-120);
        QTest::newRow("blanks") << "  42 " << qint64(42);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("fraction rounds") << "8925.4" << qint64(8925);
        // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding halves up would
        // give 3 for the first.
        QTest::newRow("half to even down") << "2.5" << qint64(2);
        QTest::newRow("half to even up") << "3.5" << qint64(4);
        QTest::newRow("wide screen") << "40000" << qint64(40000);
        QTest::newRow("int32 max") << "2147483647" << qint64(2147483647);
        QTest::newRow("colour reference") << "-2147483643" << qint64(-2147483643);
    }
    void wholeNumbersConvert() {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        // Widened so that one column can hold the expected value for both functions.
        QCOMPARE(qint64(ToInteger32(text)), expected);
        QCOMPARE(qint64(ToColorValue(text)), expected);
    }

    void badTextsFail_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number32");
        QTest::addColumn<int>("number16");
        QTest::addColumn<int>("numberSingle");
        QTest::newRow("letters") << "abc" << 13 << 13 << 13;
        QTest::newRow("empty") << "" << 13 << 13 << 13;
        QTest::newRow("blank") << "   " << 13 << 13 << 13;
        QTest::newRow("trailing junk") << "12px" << 13 << 13 << 13;
        QTest::newRow("40000") << "40000" << 0 << 6 << 0;
        QTest::newRow("-32769") << "-32769" << 0 << 6 << 0;
        // One more than the largest 32-bit integer, yet well within the range of a single.
        QTest::newRow("past int32") << "2147483648" << 6 << 6 << 0;
        QTest::newRow("past single") << "1e39" << 6 << 6 << 6;
        // Too large even for a double, and still reported as out of range rather than as text that
        // is no number.
        QTest::newRow("huge") << "1e400" << 6 << 6 << 6;
    }
    void badTextsFail() {
        QFETCH(QString, text);
        QFETCH(int, number32);
        QFETCH(int, number16);
        QFETCH(int, numberSingle);
        QCOMPARE(FailureNumberOf([&] { ToInteger32(text); }), number32);
        QCOMPARE(FailureNumberOf([&] { ToInteger16(text); }), number16);
        QCOMPARE(FailureNumberOf([&] { ToSingle(text); }), numberSingle);
    }

    void sixteenBitRange() {
        QCOMPARE(ToInteger16("32767"), qint16(32767));
        QCOMPARE(ToInteger16("-32768"), qint16(-32768));
        QCOMPARE(ToInteger16("2"), qint16(2));
    }

    void aFailureCarriesItsDescription() {
        try {
            ToInteger16("abc");
            // Reached only when nothing was thrown; without it the case would pass unchecked.
            QFAIL("no failure");
        } catch (const Failure& failure) {
            QCOMPARE(failure.Description, QStringLiteral("Type mismatch"));
        }
    }

    void singleSizesAndTheirShortestText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("shortest");
        QTest::newRow("9") << "9" << 9.0f << "9";
        QTest::newRow("10.5") << "10.5" << 10.5f << "10.5";
        QTest::newRow("11.25") << " 11.25 " << 11.25f << "11.25";
        // A float cannot hold 0.1 exactly, so the text has to be the shortest one that reads back
        // as the same float, not its longer decimal expansion.
        QTest::newRow("0.1") << "0.1" << 0.1f << "0.1";
    }
    void singleSizesAndTheirShortestText() {
        QFETCH(QString, text);
        QFETCH(float, value);
        QFETCH(QString, shortest);
        QCOMPARE(ToSingle(text), value);
        QCOMPARE(SingleToText(value), shortest);
        QCOMPARE(ToSingle(SingleToText(value)), value);
    }
};

QTEST_GUILESS_MAIN(tst_Conversions)
#include "tst_Conversions.moc"
