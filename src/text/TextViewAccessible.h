#pragma once

#include <QAccessibleWidget>

class TextView;

// Where a view's accessibility events go: to QAccessible while the platform has accessibility
// on, or to a listener of one's own. Qt 6.4 drops every event before an update handler sees it
// unless a platform accessibility is active, which the offscreen platform never has (nor xcb
// without an AT-SPI bus), so tests listen here.
namespace TextViewAnnouncer {
using Listener = void (*)(QAccessibleEvent* event);
void SetListener(Listener listener);
bool Listening();
void Announce(QAccessibleEvent* event);
} // namespace TextViewAnnouncer

// What a screen reader sees of a TextView: its text, caret and selection, and edits made
// through it. Boundaries are found in the text around the offset asked for, never by copying
// the whole text; a line is a row on the screen. No event and no answer holds more than a
// bounded part of the text, however large it is.
class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface,
                           public QAccessibleValueInterface {
public:
    // The most text one event carries: a longer change is announced by its start.
    static constexpr int AnnouncedTextLimit = 8192;
    // The most text one answer holds, far below what one D-Bus message may carry.
    static constexpr int AnsweredTextLimit = 1 << 20;

    explicit TextViewAccessible(TextView* view);

    // Makes QAccessible build this interface for every TextView; safe to call more than once.
    static void Install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return QVariant(); }
    QVariant minimumStepSize() const override { return QVariant(); }

private:
    TextView* View() const;
    // The range of the boundary unit that holds the offset.
    std::pair<int, int> UnitAt(int offset, QAccessible::TextBoundaryType boundaryType) const;
    // The range of the row of the view that holds the position, as a line on the screen.
    std::pair<int, int> RowAt(qsizetype position) const;
};
