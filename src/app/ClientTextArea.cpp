#include "app/ClientTextArea.h"

#include "platform/ColorValue.h"
#include "platform/KeyCodes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {
// Lines at least this long keep their shaped text between paints.
constexpr int LongLine = 10000;
// Qt's wrapping at word boundaries searches ahead for a boundary on every line it fills: a line
// this long without blanks would take minutes to lay out, so such a text wraps anywhere.
constexpr qsizetype LongestWordWrappedLine = 65536;

bool HoldsLongestWordWrappedLine(QStringView text) {
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0;
         at = text.indexOf(QLatin1Char('\n'), from)) {
        if (at - from > LongestWordWrappedLine)
            return true;
        from = at + 1;
    }
    return text.size() - from > LongestWordWrappedLine;
}
} // namespace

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

QString ClientTextArea::TextToSave() const {
    return document()->toRawText();
}

void ClientTextArea::SetText(const QString& text) {
    ChooseWrapFor(text, true);
    setPlainText(text);
}

void ClientTextArea::insertFromMimeData(const QMimeData* source) {
    if (source->hasText())
        ChooseWrapFor(source->text(), false);
    QPlainTextEdit::insertFromMimeData(source);
}

void ClientTextArea::ChooseWrapFor(QStringView text, bool replacesAll) {
    const QTextOption::WrapMode mode = HoldsLongestWordWrappedLine(text)
                                           ? QTextOption::WrapAnywhere
                                           : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (mode == wordWrapMode() || (!replacesAll && mode != QTextOption::WrapAnywhere))
        return;
    // The text about to go need not be laid out again first.
    if (replacesAll)
        document()->clear();
    setWordWrapMode(mode);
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

void ClientTextArea::paintEvent(QPaintEvent* event) {
    KeepLongLinesShaped();
    QPlainTextEdit::paintEvent(event);
}

void ClientTextArea::KeepLongLinesShaped() {
    // Qt drops a line's shaped text after laying it out and shapes the whole line again at
    // every paint, the caret's blink included; a line of megabytes would keep a core busy.
    const int shownLines = viewport()->height() / qMax(1, fontMetrics().lineSpacing()) + 2;
    QTextBlock block = firstVisibleBlock();
    for (int i = 0; i < shownLines && block.isValid(); ++i, block = block.next())
        if (block.length() >= LongLine && !block.layout()->cacheEnabled())
            block.layout()->setCacheEnabled(true);
}

void ClientTextArea::ApplyColors() {
    // Desktop colours are looked up in the application's palette, so they follow it.
    const QPalette desktop = QApplication::palette();
    QPalette own = palette();
    own.setColor(QPalette::Base, ColorFromValue(backColor, desktop));
    own.setColor(QPalette::Text, ColorFromValue(foreColor, desktop));
    setPalette(own);
}
