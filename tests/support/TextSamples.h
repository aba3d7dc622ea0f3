#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Texts that search tests are run over.

// length characters, each drawn from the alphabet's characters.
inline QString RandomText(QRandomGenerator& random, const QString& alphabet, int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

// length pieces, each drawn from the alphabet: whole characters, some outside the basic plane.
inline QString RandomText(QRandomGenerator& random, const QStringList& alphabet, int length) {
    QString text;
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

// A long text of filler with the term placed at the given 0-based starts.
inline QString LongText(qsizetype length, const QString& term, const QList<qsizetype>& starts) {
    QString text(length, QLatin1Char('.'));
    for (qsizetype start : starts)
        text.replace(start, term.size(), term);
    return text;
}

// `length` characters of filler in lines of 80, with term at each of the positions.
inline QString TextWith(qsizetype length, const QString& term,
                        std::initializer_list<qsizetype> at) {
    QString text(length, u'.');
    for (qsizetype i = 0; i < length; i += 80)
        text[i] = u'\n';
    for (const qsizetype position : at)
        text.replace(position, term.size(), term);
    return text;
}
