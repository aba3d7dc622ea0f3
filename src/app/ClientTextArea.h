#pragma once

#include "files/DocumentContent.h"
#include "text/TextView.h"

// The main window's text area: the text view, made safe against running out of memory. A
// paste, a drop or a command's insertion is measured against the memory left before it is
// made (files/LoadCost.h), and a failure while reading another program's text, typing or
// painting is reported rather than let through to the event loop. Its buffer holds the
// document's text.
class ClientTextArea : public TextView, public DocumentContent {
    Q_OBJECT
public:
    explicit ClientTextArea(QWidget* parent = nullptr);

    // The buffer, each line break as '\n'.
    const TextBuffer& TextToSave() const override { return Buffer(); }
    // Replaces the whole text; the undo history starts again.
    void SetText(QString text) override { TextView::SetText(std::move(text)); }
    void SetBuffer(TextBuffer text) override { TextView::SetBuffer(std::move(text)); }
    bool IsEmpty() const override { return TextView::IsEmpty(); }

    // TextView::ReplaceSelection as a command's step, after the memory check; a text there is
    // no room for throws std::bad_alloc and changes nothing.
    void InsertCheckingMemory(QStringView text);

Q_SIGNALS:
    // Typing, a paste, a drop or a layout ran out of memory; the text area goes on working.
    // Emitted during a paint too, so a receiver that asks the user should be queued.
    void OutOfMemory();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Whether an insertion of the text may go ahead; says why not when it may not.
    bool TakesInsertion(QStringView text) override;
    void RunMenuCommand(void (TextView::*command)()) override;

private:
    template <typename Step> void Guarded(Step step);
};
