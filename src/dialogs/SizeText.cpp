#include "dialogs/SizeText.h"

namespace {

// length / 1024 in hundredths, rounded half to even. Whole integers keep every length exact,
// where a double would misplace the halves; length * 25 / 256 is split to stay in range.
qint64 HundredthsOfKilobytes(qint64 length) {
    const qint64 whole = (length / 256) * 25;
    const qint64 scaledRest = (length % 256) * 25;
    qint64 hundredths = whole + scaledRest / 256;
    const qint64 remainder = scaledRest % 256;
    if (remainder > 128 || (remainder == 128 && hundredths % 2 != 0))
        ++hundredths;
    return hundredths;
}

// Hundredths in their shortest decimal form: "0.98", "1.5", "2".
QString ShortestDecimal(qint64 hundredths) {
    QString text = QString::number(hundredths / 100);
    const qint64 fraction = hundredths % 100;
    if (fraction == 0)
        return text;
    text += QLatin1Char('.') + QString::number(fraction / 10);
    if (fraction % 10 != 0)
        text += QString::number(fraction % 10);
    return text;
}

} // namespace

QString SizeText(qint64 length) {
    const QString bytes = QString::number(length);
    if (length < 1000)
        return bytes + QStringLiteral(" Bytes");
    return ShortestDecimal(HundredthsOfKilobytes(length)) + QStringLiteral(" KB (") + bytes +
           QStringLiteral(" Bytes)");
}
