/*
 * Moves text between a TextView and the clipboard or the primary selection, and builds the context
 * menu. Incoming text passes through WithLineFeeds and TakesInsertion before ReplaceSelection puts
 * it in as a Command edit. Outgoing text is copied at once for the clipboard, but for the primary
 * selection a SelectionOffer calls back into the view when asked. Menu entries run the view's own
 * methods through RunMenuCommand.
 */
#include "platform/ClipboardText.h"
#include "text/LineBreaks.h"
#include "text/TextView.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

namespace {

// The primary selection as X11 wants it: the text is copied only when another program asks.
class SelectionOffer : public QMimeData {
public:
    explicit SelectionOffer(std::function<QString()> text) : text(std::move(text)) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& mime) const override {
        return mime == QLatin1String("text/plain");
    }

protected:
    // The member hides QMimeData::text(), so text() calls the stored function, and each request
    // reads the selection as it is then.
    QVariant retrieveData(const QString& mime, QMetaType) const override {
        return hasFormat(mime) ? QVariant(text()) : QVariant();
    }

private:
    std::function<QString()> text;
};

// A menu shows what follows a tab in its shortcut column. The action itself gets no shortcut. A
// key without a sequence, such as UnknownKey, adds nothing.
QString ShortcutText(QKeySequence::StandardKey key) {
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? QString()
                              : QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
}

} // namespace

bool IsDroppableText(const QMimeData* data) {
    // Files dropped on the view are the window's to open.
    return data && !data->hasUrls() && data->hasText();
}

void TextView::Cut() {
    if (!HasSelection())
        return;
    // Must come first: the next line removes the text that Copy reads.
    Copy();
    ReplaceSelection(QStringView(), EditKind::Command);
}

void TextView::Copy() {
    // With nothing selected, the clipboard keeps what it holds.
    if (HasSelection())
        QGuiApplication::clipboard()->setText(SelText());
}

void TextView::Paste() {
    // Converted first, so TakesInsertion judges the very text that would go in. An empty clipboard
    // leaves the selection alone instead of deleting it.
    const QString text = WithLineFeeds(ClipboardText());
    if (!text.isEmpty() && TakesInsertion(text))
        ReplaceSelection(text, EditKind::Command);
}

void TextView::PastePrimaryAt(QPointF point) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // Read before the selection moves: the primary text may be this view's own offer, which would
    // be empty once the selection is collapsed.
    const QString text = WithLineFeeds(ClipboardText(QClipboard::Selection));
    if (text.isEmpty() || !TakesInsertion(text))
        return;
    const qsizetype at = PositionAt(point);
    // An empty selection at the point makes ReplaceSelection insert there and replace nothing.
    SetSelection(at, at);
    ReplaceSelection(text, EditKind::Command);
}

QString TextView::PrimaryText() const {
    return SelText();
}

void TextView::OfferPrimarySelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection())
        return;
    // The offer reads the selection when asked, so it stands as long as it is ours.
    if (clipboard->ownsSelection() && offeredSelection &&
        clipboard->mimeData(QClipboard::Selection) == offeredSelection)
        return;
    // The clipboard owns the offer and may keep it after the view is gone; the guarded pointer
    // then yields an empty text.
    QPointer<const TextView> self(this);
    offeredSelection =
        new SelectionOffer([self] { return self ? self->PrimaryText() : QString(); });
    clipboard->setMimeData(offeredSelection, QClipboard::Selection);
}

QMenu* TextView::CreateContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("TextViewContextMenu"));
    const auto add = [this, menu](const QString& text, QKeySequence::StandardKey key,
                                  const char* name, bool enabled, void (TextView::*run)()) {
        QAction* action = menu->addAction(text + ShortcutText(key));
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        // With the view as context, the connection ends when the view is destroyed.
        connect(action, &QAction::triggered, this, [this, run] { RunMenuCommand(run); });
    };
    // Entries are enabled by the state at this moment, so a menu is built for each request.
    const bool selected = HasSelection();
    add(tr("&Undo"), QKeySequence::Undo, "edit-undo", CanUndo(), &TextView::Undo);
    add(tr("&Redo"), QKeySequence::Redo, "edit-redo", CanRedo(), &TextView::Redo);
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, "edit-cut", selected, &TextView::Cut);
    add(tr("&Copy"), QKeySequence::Copy, "edit-copy", selected, &TextView::Copy);
    add(tr("&Paste"), QKeySequence::Paste, "edit-paste", ClipboardHasText(), &TextView::Paste);
    add(tr("Delete"), QKeySequence::UnknownKey, "edit-delete", selected,
        &TextView::DeleteSelection);
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, "select-all", !IsEmpty(), &TextView::SelectAll);
    return menu;
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = CreateContextMenu(this);
    // popup returns at once while the menu stays open, so the menu deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
