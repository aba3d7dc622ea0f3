#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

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

// The name of the first control whose caption does not fit it or that lies outside the
// dialog, or the empty text when all fit. Text boxes scroll, so only their height counts.
inline QString ControlNotFitting(const QWidget* dialog, const QList<QWidget*>& controls) {
    for (const QWidget* control : controls) {
        const QSize needed = control->sizeHint();
        const bool scrolls = qobject_cast<const QLineEdit*>(control) != nullptr;
        if ((!scrolls && control->width() < needed.width()) ||
            control->height() < needed.height() || !dialog->rect().contains(control->geometry()))
            return control->objectName().isEmpty() ? QStringLiteral("(unnamed)")
                                                   : control->objectName();
    }
    return QString();
}

inline QString ControlNotFitting(const QWidget* dialog) {
    return ControlNotFitting(dialog, dialog->findChildren<QWidget*>());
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
