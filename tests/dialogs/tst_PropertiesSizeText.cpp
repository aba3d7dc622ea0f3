/*
 * Pins down the text SizeText gives for a length in bytes, one table row per rule: when KB
 * appears, how it is rounded and how the digits are written.
 */
#include "dialogs/SizeText.h"

#include <QTest>

class tst_PropertiesSizeText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsTheLengthInBytesAndKilobytes_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, qint64 length, const char* text) {
            QTest::newRow(name) << length << QString::fromLatin1(text);
        };
        row("empty", 0, "0 Bytes");
        row("one byte", 1, "1 Bytes");
        row("last below a thousand", 999, "999 Bytes");
        // The switch comes at 1000 but the divisor is 1024: 1000 / 1024 = 0.977, shown as 0.98.
        row("a thousand switches to KB", 1000, "0.98 KB (1000 Bytes)");
        row("rounds up to a whole", 1019, "1 KB (1019 Bytes)");
        row("exactly one KB", 1024, "1 KB (1024 Bytes)");
        // 1152 / 1024 is exactly 1.125 and 1408 / 1024 exactly 1.375; ties go to the even digit,
        // giving 1.12 and 1.38.
        row("a half goes down to even", 1152, "1.12 KB (1152 Bytes)");
        row("a half goes up to even", 1408, "1.38 KB (1408 Bytes)");
        row("one decimal without a trailing zero", 1536, "1.5 KB (1536 Bytes)");
        row("below a half rounds down", 1029, "1 KB (1029 Bytes)");
        row("above a half rounds up", 1030, "1.01 KB (1030 Bytes)");
        row("a leading zero digit in the decimals", 1100, "1.07 KB (1100 Bytes)");
        row("no unit above KB", 1048576, "1024 KB (1048576 Bytes)");
        row("no grouping in large numbers", 123456789, "120563.27 KB (123456789 Bytes)");
        // 2^63 - 1 over 1024 rounds to 2^53, while the byte count must keep its last digit.
        row("the largest length stays exact", std::numeric_limits<qint64>::max(),
            "9007199254740992 KB (9223372036854775807 Bytes)");
    }
    void showsTheLengthInBytesAndKilobytes() {
        QFETCH(qint64, length);
        QFETCH(QString, text);
        QCOMPARE(SizeText(length), text);
    }
};

QTEST_APPLESS_MAIN(tst_PropertiesSizeText)
#include "tst_PropertiesSizeText.moc"
