/*
 * Converts file names from bytes to QString and back, and compares the results with the original
 * bytes. A name that is not valid UTF-8 must survive the trip, be reported as holding stray bytes,
 * and show U+FFFD in place of each such byte. Hand-picked rows cover the malformed forms, then a
 * sweep over the Unicode characters and a run of random names look for collisions between real
 * characters and kept bytes.
 */
#include "platform/NativePath.h"

#include <QRandomGenerator>
#include <QTest>

// File names are bytes: every name the system gives must reach it again unchanged.
class tst_NativePath : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesComeBackByteForByte_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("/tmp/notes.txt") << QStringLiteral("/tmp/notes.txt");
        QTest::newRow("utf-8") << QByteArray("/tmp/caf\xc3\xa9.txt")
                               << QStringLiteral("/tmp/café.txt");
        QTest::newRow("latin-1 byte")
            << QByteArray("/tmp/caf\xe9.txt") << QStringLiteral("/tmp/caf\uFFFD.txt");
        QTest::newRow("encoded replacement character")
            << QByteArray("/tmp/caf\xef\xbf\xbd.txt") << QStringLiteral("/tmp/caf\uFFFD.txt");
        QTest::newRow("truncated sequence at the end")
            << QByteArray("/tmp/a\xe2\x82") << QStringLiteral("/tmp/a\uFFFD\uFFFD");
        QTest::newRow("overlong slash")
            << QByteArray("/tmp/\xc0\xaf") << QStringLiteral("/tmp/\uFFFD\uFFFD");
        // These three bytes follow the UTF-8 pattern for U+DC80, but surrogates may not be
        // encoded, so each byte counts as stray and is shown by its own U+FFFD.
        QTest::newRow("encoded surrogate")
            << QByteArray("/\xed\xb2\x80") << QStringLiteral("/\uFFFD\uFFFD\uFFFD");
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("/\xf4\x90\x80\x80") << QStringLiteral("/\uFFFD\uFFFD\uFFFD\uFFFD");
        QTest::newRow("astral") << QByteArray("/\xf0\x9f\x98\x80") << QStringLiteral("/\U0001F600");
        // Its second half, U+DCA9, is not a kept byte.
        QTest::newRow("astral ending in a surrogate a byte is kept as")
            << QByteArray("/\xf0\x9f\x92\xa9.txt") << QStringLiteral("/\U0001F4A9.txt");
        // U+10080 is the UTF-16 pair D800 DC80. Its second half must stay part of the character,
        // while the bytes 0x80 and 0xE9 after it are kept as strays.
        QTest::newRow("such a character beside a byte that is not utf-8")
            << QByteArray("/\xf0\x90\x82\x80\x80\xe9") << QStringLiteral("/\U00010080\uFFFD\uFFFD");
    }

    void namesComeBackByteForByte() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        const QString path = PathFromNative(bytes);
        QCOMPARE(NativePath(path), bytes);
        QCOMPARE(DisplayablePath(path), shown);
        // An encoded U+FFFD is valid UTF-8, so that row must report no stray bytes although it
        // looks the same as the latin-1 row.
        QCOMPARE(HoldsStrayBytes(path), !bytes.isValidUtf8());
    }

    void aNameWithStrayBytesDiffersFromItsShownForm() {
        // The file beside it named with U+FFFD is another file.
        const QString stray = PathFromNative("caf\xe9.txt");
        const QString replacement = QStringLiteral("caf\uFFFD.txt");
        QVERIFY(stray != replacement);
        QVERIFY(NativePath(stray) != NativePath(replacement));
    }

    void everyCharacterComesBackAndIsNoStrayByte() {
        for (char32_t c = 1; c <= 0x10FFFF; ++c) {
            // Surrogates are not characters and have no UTF-8 form of their own.
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            // The final 0xE9 starts a sequence that the end of the name cuts short, so it is a
            // stray byte after whatever character precedes it. One U+FFFD is expected for it, and
            // two when the character is U+FFFD itself.
            const QByteArray bytes = "/" + QString::fromUcs4(&c, 1).toUtf8() + "\xe9";
            const QString path = PathFromNative(bytes);
            if (NativePath(path) != bytes ||
                DisplayablePath(path).count(QChar::ReplacementCharacter) != (c == 0xFFFD ? 2 : 1))
                QFAIL(qPrintable(
                    QStringLiteral("lost U+%1").arg(quint32(c), 4, 16, QLatin1Char('0'))));
        }
    }

    void randomBytesComeBack() {
        // The fixed seed repeats the same names in each run, so a failure can be reproduced.
        // Lengths are 1 to 11 and bytes 1 to 255, as the upper bounds are exclusive; zero is left
        // out because it ends a native path.
        QRandomGenerator random(20261222);
        for (int round = 0; round < 20000; ++round) {
            QByteArray bytes(random.bounded(1, 12), Qt::Uninitialized);
            for (char& b : bytes)
                b = char(random.bounded(1, 256));
            if (NativePath(PathFromNative(bytes)) != bytes)
                QFAIL(qPrintable(QStringLiteral("lost: ") + QString::fromLatin1(bytes.toHex(' '))));
        }
    }
};

QTEST_APPLESS_MAIN(tst_NativePath)
#include "tst_NativePath.moc"
