#include "app/FileDrop.h"

#include "app/BusyCursor.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

// A drop arriving while a command waits for the user or works must not start another one.
bool CommandUnderWay() {
    return QApplication::activeModalWidget() || BusyCursor::Active();
}

} // namespace

QString DroppedFile(const QMimeData& data) {
    if (!data.hasUrls())
        return QString();
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!QFileInfo(path).isDir())
            return path;
    }
    return QString();
}

FileDrop::FileDrop(frmMainForm& mainForm) : QObject(&mainForm), window(mainForm) {
    window.setAcceptDrops(true);
    window.installEventFilter(this);
    // The text area would take a file's address for text and insert it.
    window.txtClientArea->viewport()->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    auto& drop = static_cast<QDropEvent&>(*event);
    const QString path = DroppedFile(*drop.mimeData());
    if (path.isEmpty())
        return false;
    if (!TakeFile(drop))
        return true;
    if (event->type() == QEvent::Drop) {
        // The file manager waits until the drop is handled: the questions of the open come
        // after it, not inside it.
        QMetaObject::invokeMethod(
            &window,
            [this, path] {
                if (!CommandUnderWay())
                    window.OpenDroppedFile(path);
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool FileDrop::TakeFile(QDropEvent& event) const {
    // A move would let the file manager delete the file once it is dropped.
    const Qt::DropActions possible = event.possibleActions();
    if (CommandUnderWay() || !(possible & (Qt::CopyAction | Qt::LinkAction))) {
        event.ignore();
        return false;
    }
    event.setDropAction(possible & Qt::CopyAction ? Qt::CopyAction : Qt::LinkAction);
    event.accept();
    return true;
}
