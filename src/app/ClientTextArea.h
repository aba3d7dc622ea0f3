#pragma once

#include "files/DocumentContent.h"
#include "platform/EditorFont.h"
#include "platform/WidgetColors.h"

#include <QKeySequence>
#include <QList>
#include <QPlainTextEdit>

// The main window's text area. It keeps its colours as colour values, so a reference to a
// desktop colour follows the palette; it keeps the face name it was given even when that face
// is missing; its tab stops stand 8 blanks apart in its font, whatever the font; and it leaves
// the window's shortcut keys to the window's menu commands. It holds the document's text.
class ClientTextArea : public QPlainTextEdit, public DocumentContent {
    Q_OBJECT
public:
    explicit ClientTextArea(QWidget* parent = nullptr);

    // The text with each line break as one '\n'; no-break spaces and other characters as held.
    QString Text() const;
    // The raw text, each line break as U+2029: a large text is spared a pass.
    QString TextToSave() const override;
    // Replaces the whole text; the undo history starts again.
    void SetText(QString text) override;
    bool IsEmpty() const override;

    qint32 BackColor() const { return colors.BackColor(); }
    qint32 ForeColor() const { return colors.ForeColor(); }
    void SetBackColor(qint32 value) { colors.SetBackColor(value); }
    void SetForeColor(qint32 value) { colors.SetForeColor(value); }

    QString FontName() const;
    float FontSize() const;
    void SetFontName(const QString& face);
    void SetFontSize(float points);

    // Keys that belong to the window's commands: they never act in the text area itself,
    // also while their command is disabled.
    void SetReservedShortcuts(const QList<QKeySequence>& keys);

Q_SIGNALS:
    // Every key press that reaches the text area: a key code and the shift state (KeyCodes.h).
    void KeyDown(int keyCode, int shift);
    // Typing, a paste, a drop or a layout ran out of memory; the text area goes on working.
    // Emitted during a paint too, so a receiver that asks the user should be queued.
    void OutOfMemory();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    template <typename Step> void Guarded(Step step);
    bool IsReserved(const QKeyEvent* event) const;
    void KeepLongLinesShaped();
    void ChooseWrapFor(QStringView text, bool replacesAll);
    void SetTabStops();

    WidgetColors colors;
    QList<QKeySequence> reserved;
};
