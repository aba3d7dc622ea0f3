#pragma once

#include "text/TextView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

// A shown, focused view of a fixed size over a text, the caret at `caret`.
struct ViewFixture {
    std::unique_ptr<TextView> View;

    bool Show(const QString& text, int width = 400, int height = 300) {
        View = std::make_unique<TextView>();
        View->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 10));
        View->resize(width, height);
        View->SetText(text);
        View->show();
        if (!QTest::qWaitForWindowExposed(View.get()))
            return false;
        // An X server without a window manager may never activate the window.
        QApplication::setActiveWindow(View.get());
        View->activateWindow();
        View->setFocus();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(View.get(), 1000);
        return true;
    }
    // Paints now, as the screen would.
    void Paint() { View->viewport()->repaint(); }
    // The middle of the character's box, in viewport coordinates.
    QPoint PointOf(qsizetype position) { return View->CharacterRect(position).center(); }
    int RowHeight() const { return QFontMetrics(View->font()).lineSpacing(); }
};

// `count` lines "line 0", "line 1", ...
inline QString NumberedLines(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Words of one to eleven letters in a fixed pseudo-random order, as one line of about `length`
// characters: rows of such words wrap each at their own place, unlike rows of equal words.
inline QString Words(qsizetype length) {
    static const char* const words[] = {"a",        "be",        "sea",        "tree",
                                        "quick",    "brown",     "jumped",     "lantern",
                                        "overcast", "wandering", "xylophones", "thunderbolt"};
    QString text;
    text.reserve(length + 12);
    quint32 state = 1;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        text += QLatin1String(words[(state >> 16) % 12]);
        text += u' ';
    }
    return text;
}

// Words of five letters and a blank, as one line of about `length` characters.
inline QString LongLine(qsizetype length) {
    QString text;
    text.reserve(length + 6);
    while (text.size() < length)
        text += QStringLiteral("abcde ");
    return text;
}
