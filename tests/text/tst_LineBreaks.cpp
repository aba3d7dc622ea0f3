#include "text/LineBreaks.h"

#include <QRandomGenerator>
#include <QTest>

class tst_LineBreaks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void breaksAreFoundAtEveryLengthAndOffset();
    void aTextOfMillionsOfBreaksIsCountedWhole();
    void breaksInLatin1AreFoundAtEveryLengthAndOffset();
    void aLatin1TextOfMillionsOfBreaksIsCountedWhole();
};

// Short texts at every start within a longer one: the eight-at-a-time loop, its tail, and
// breaks on either side of each block boundary.
void tst_LineBreaks::breaksAreFoundAtEveryLengthAndOffset() {
    QRandomGenerator random(5);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += random.bounded(3) == 0 ? u'\n' : random.bounded(2) ? u'a' : QChar(0x0a0a);
    for (qsizetype from = 0; from < 16; ++from) {
        for (qsizetype length = 0; from + length <= text.size(); ++length) {
            const QStringView part = QStringView(text).mid(from, length);
            QList<qsizetype> breaks;
            for (qsizetype i = 0; i < part.size(); ++i)
                if (part.at(i) == u'\n')
                    breaks.append(i);
            QCOMPARE(CountLineBreaks(part), breaks.size());
            for (qsizetype nth = 1; nth <= breaks.size(); ++nth)
                QCOMPARE(IndexOfLineBreak(part, nth), breaks.at(nth - 1));
        }
    }
}

// More breaks than a 16-bit count holds, in every lane of the eight-at-a-time loop.
void tst_LineBreaks::aTextOfMillionsOfBreaksIsCountedWhole() {
    const QString text = QString(1 << 20, u'\n') + u'a' + QString(5, u'\n');
    QCOMPARE(CountLineBreaks(text), (1 << 20) + 5);
    QCOMPARE(IndexOfLineBreak(text, (1 << 20) + 1), (1 << 20) + 1);
}

// The same for text held one byte a character, sixteen at a time.
void tst_LineBreaks::breaksInLatin1AreFoundAtEveryLengthAndOffset() {
    QRandomGenerator random(6);
    QByteArray text;
    for (int i = 0; i < 300; ++i)
        text += random.bounded(3) == 0 ? '\n' : random.bounded(2) ? 'a' : '\x8a';
    for (qsizetype from = 0; from < 32; ++from) {
        for (qsizetype length = 0; from + length <= text.size(); ++length) {
            const QLatin1StringView part(text.constData() + from, length);
            QList<qsizetype> breaks;
            for (qsizetype i = 0; i < part.size(); ++i)
                if (part.at(i) == u'\n')
                    breaks.append(i);
            QCOMPARE(CountLineBreaks(part), breaks.size());
            for (qsizetype nth = 1; nth <= breaks.size(); ++nth)
                QCOMPARE(IndexOfLineBreak(part, nth), breaks.at(nth - 1));
        }
    }
}

// More breaks than an 8-bit lane holds.
void tst_LineBreaks::aLatin1TextOfMillionsOfBreaksIsCountedWhole() {
    const QByteArray text = QByteArray(1 << 20, '\n') + 'a' + QByteArray(5, '\n');
    QCOMPARE(CountLineBreaks(QLatin1StringView(text)), (1 << 20) + 5);
    QCOMPARE(IndexOfLineBreak(QLatin1StringView(text), (1 << 20) + 1), (1 << 20) + 1);
}

QTEST_GUILESS_MAIN(tst_LineBreaks)
#include "tst_LineBreaks.moc"
