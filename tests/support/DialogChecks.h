#pragma once

#include "platform/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <cmath>

#include <initializer_list>

// Checks that several dialog tests share.

// Sets the application font's size for one test and puts the old font back afterwards;
// 0 keeps the desktop's size.
class ApplicationFontSize {
public:
    explicit ApplicationFontSize(double points) {
        if (points <= 0)
            return;
        QFont sized = original;
        sized.setPointSizeF(points);
        QApplication::setFont(sized);
    }
    ~ApplicationFontSize() { QApplication::setFont(original); }
    ApplicationFontSize(const ApplicationFontSize&) = delete;
    ApplicationFontSize& operator=(const ApplicationFontSize&) = delete;

private:
    QFont original = QApplication::font();
};

// The name of the first control whose caption is cut off (its text, with a check box's
// box, does not fit inside it) or that lies outside the dialog, or the empty text when all
// show whole. Text boxes scroll, so only a line's height counts.
inline QString ControlNotFitting(const QWidget* dialog, const QList<QWidget*>& controls) {
    for (const QWidget* control : controls) {
        const QFontMetrics metrics = control->fontMetrics();
        QSize needed;
        if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QLabel*>(control))
            needed = control->sizeHint();
        else if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            needed = QSize(metrics.horizontalAdvance(QString(button->text()).remove('&')),
                           metrics.height());
        else if (qobject_cast<const QLineEdit*>(control))
            needed = QSize(0, metrics.height());
        const bool fits = control->width() >= needed.width() &&
                          control->height() >= needed.height() &&
                          dialog->rect().contains(control->geometry());
        if (!fits)
            return control->objectName().isEmpty() ? QStringLiteral("(unnamed)")
                                                   : control->objectName();
    }
    return QString();
}

inline QString ControlNotFitting(const QWidget* dialog) {
    return ControlNotFitting(dialog, dialog->findChildren<QWidget*>());
}

// A designed rectangle in twips, in pixels at the dialog's screen: its place when the font fits.
inline QRect DesignedPixels(const QWidget* dialog, const QRectF& twips) {
    const double dpi = LogicalDpi(dialog);
    return QRect(TwipsToPixels(twips.x(), dpi), TwipsToPixels(twips.y(), dpi),
                 TwipsToPixels(twips.width(), dpi), TwipsToPixels(twips.height(), dpi));
}

// Whether a control stands at its designed place grown by the factor by which the dialog's
// client area (designed clientWidth twips wide) grew, to within the rounding of a pixel.
inline bool KeepsItsProportion(const QWidget* dialog, double clientWidth, const QWidget* control,
                               const QRectF& twips) {
    const double scale = dialog->width() / clientWidth;
    const QRect shown = control->geometry();
    const auto near = [](int pixels, double exact) { return std::abs(pixels - exact) <= 1.5; };
    return near(shown.x(), twips.x() * scale) && near(shown.y(), twips.y() * scale) &&
           near(shown.width(), twips.width() * scale) &&
           near(shown.height(), twips.height() * scale);
}

// The names of the controls that Tab visits, in order, from first round to it again.
inline QStringList TabOrder(QWidget* first) {
    QStringList order;
    QWidget* widget = first;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            order << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return order;
}

// The ways a dialog with an OK button is closed: the button, Enter, Esc and the close box.
inline void AddClosingWays() {
    QTest::addColumn<int>("way");
    QTest::newRow("OK") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Esc") << 2;
    QTest::newRow("close box") << 3;
}

inline void CloseTheWay(int way, QWidget* dialog, QAbstractButton* ok) {
    switch (way) {
    case 0:
        QTest::mouseClick(ok, Qt::LeftButton);
        break;
    case 1:
        QTest::keyClick(dialog, Qt::Key_Return);
        break;
    case 2:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    default:
        dialog->close();
    }
}
