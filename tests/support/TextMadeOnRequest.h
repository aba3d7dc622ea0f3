#pragma once

#include <QMimeData>

// A text, plain or a list of addresses, that is made only when it is read, and anew at each
// read, as another program's data comes over the clipboard or a drop in X11: a text too large
// for the memory left fails in that read. Counts the reads.
class TextMadeOnRequest : public QMimeData {
public:
    TextMadeOnRequest(qsizetype length, QChar character,
                      const QString& format = QStringLiteral("text/plain"))
        : length(length), character(character), format(format) {}

    QStringList formats() const override { return {format}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == format; }

    mutable int Reads = 0;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != format)
            return QVariant();
        ++Reads;
        return QString(length, character);
    }

private:
    qsizetype length;
    QChar character;
    QString format;
};
