#include "app/ClientTextArea.h"

#include "editing/TextSelection.h"
#include "platform/KeyCodes.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <new>

namespace {
// Tab stops are this many blanks apart, as users of Linux editors expect.
constexpr int BlanksPerTab = 8;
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

template <typename Step> void ClientTextArea::Guarded(Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        Q_EMIT OutOfMemory();
    }
}

ClientTextArea::ClientTextArea(QWidget* parent) : QPlainTextEdit(parent), colors(*this) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetTabStops();
}

QString ClientTextArea::Text() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

QString ClientTextArea::TextToSave() const {
    return document()->toRawText();
}

void ClientTextArea::SetText(QString text) {
    ChooseWrapFor(text, true);
    setPlainText(text);
}

void ClientTextArea::insertFromMimeData(const QMimeData* source) {
    Guarded([&] {
        if (source->hasText()) {
            const QString text = source->text();
            // The text area does not survive running out of memory midway through an insertion.
            if (!HasRoomFor(text)) {
                Q_EMIT OutOfMemory();
                return;
            }
            ChooseWrapFor(text, false);
        }
        QPlainTextEdit::insertFromMimeData(source);
    });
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

void ClientTextArea::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        SetTabStops();
    QPlainTextEdit::changeEvent(event);
}

void ClientTextArea::SetTabStops() {
    setTabStopDistance(BlanksPerTab * QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' ')));
}

void ClientTextArea::keyPressEvent(QKeyEvent* event) {
    Q_EMIT KeyDown(VirtualKeyCode(event->key()), ShiftState(event->modifiers()));
    if (IsReserved(event)) {
        // The command's shortcut is disabled: the key does nothing.
        event->accept();
        return;
    }
    Guarded([&] { QPlainTextEdit::keyPressEvent(event); });
}

void ClientTextArea::inputMethodEvent(QInputMethodEvent* event) {
    Guarded([&] { QPlainTextEdit::inputMethodEvent(event); });
}

void ClientTextArea::resizeEvent(QResizeEvent* event) {
    // A new width lays out every line again.
    Guarded([&] { QPlainTextEdit::resizeEvent(event); });
}

void ClientTextArea::paintEvent(QPaintEvent* event) {
    Guarded([&] {
        KeepLongLinesShaped();
        QPlainTextEdit::paintEvent(event);
    });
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
