#include "app/ClientTextArea.h"

#include "platform/ColorValue.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextDocument>

ClientTextArea::ClientTextArea(QWidget* parent)
    : QPlainTextEdit(parent), backColor(SystemColorValue(SystemColor::WindowBackground)),
      foreColor(SystemColorValue(SystemColor::WindowText)) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ApplyColors();
    // The application itself hears of a new desktop palette; a widget with colours of its
    // own may not.
    qApp->installEventFilter(this);
}

bool ClientTextArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        ApplyColors();
    return QPlainTextEdit::eventFilter(watched, event);
}

QString ClientTextArea::Text() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void ClientTextArea::SetText(const QString& text) {
    setPlainText(text);
}

bool ClientTextArea::IsEmpty() const {
    return document()->isEmpty();
}

void ClientTextArea::SetBackColor(qint32 value) {
    backColor = value;
    ApplyColors();
}

void ClientTextArea::SetForeColor(qint32 value) {
    foreColor = value;
    ApplyColors();
}

QString ClientTextArea::FontName() const {
    return font().families().value(0, font().family());
}

float ClientTextArea::FontSize() const {
    return float(font().pointSizeF());
}

void ClientTextArea::SetFontName(const QString& face) {
    setFont(EditorFont(face, FontSize()));
}

void ClientTextArea::SetFontSize(float points) {
    QFont sized = font();
    sized.setPointSizeF(points);
    setFont(sized);
}

void ClientTextArea::SetReservedShortcuts(const QList<QKeySequence>& keys) {
    reserved = keys;
}

bool ClientTextArea::IsReserved(const QKeyEvent* event) const {
    const QKeySequence pressed(event->keyCombination());
    for (const QKeySequence& key : reserved)
        if (key == pressed)
            return true;
    return false;
}

bool ClientTextArea::event(QEvent* event) {
    // Not claiming the override lets the window's shortcut run its command.
    if (event->type() == QEvent::ShortcutOverride && IsReserved(static_cast<QKeyEvent*>(event))) {
        event->ignore();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void ClientTextArea::keyPressEvent(QKeyEvent* event) {
    Q_EMIT KeyDown(VirtualKeyCode(event->key()), ShiftState(event->modifiers()));
    if (IsReserved(event)) {
        // The command's shortcut is disabled: the key does nothing.
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ClientTextArea::ApplyColors() {
    // Desktop colours are looked up in the application's palette, so they follow it.
    const QPalette desktop = QApplication::palette();
    QPalette own = palette();
    own.setColor(QPalette::Base, ColorFromValue(backColor, desktop));
    own.setColor(QPalette::Text, ColorFromValue(foreColor, desktop));
    setPalette(own);
}
