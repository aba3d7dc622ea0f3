#pragma once

#include <QMimeData>

// A text that is made only when it is read, and anew at each read, as another program's text
// comes over the clipboard or a drop in X11: a text too large for the memory left fails in
// that read. Counts the reads.
class TextMadeOnRequest : public QMimeData {
public:
    TextMadeOnRequest(qsizetype length, QChar character) : length(length), character(character) {}

    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mimeType) const override {
        return mimeType == QLatin1String("text/plain");
    }

    mutable int Reads = 0;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        if (mimeType != QLatin1String("text/plain"))
            return QVariant();
        ++Reads;
        return QString(length, character);
    }

private:
    qsizetype length;
    QChar character;
};
