#include "app/FileDrop.h"

#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "platform/BusyCursor.h"
#include "platform/FileSystemObject.h"
#include "platform/NativePath.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <new>

namespace {

// A drop arriving while a command waits for the user or works must not start another one.
bool CommandUnderWay() {
    return QApplication::activeModalWidget() || BusyCursor::Active();
}

} // namespace

QString LocalPathOf(const QUrl& url) {
    if (!url.isLocalFile())
        return QString();
    // toLocalFile() would turn bytes that are not UTF-8 into U+FFFD and name another file;
    // the encoded path still holds them.
    const QString path =
        PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    const QString host = url.host();
    if (host.isEmpty() || host == QLatin1String("localhost"))
        return path;
    return QStringLiteral("//") + host + path;
}

QString DroppedFile(const QMimeData& data) {
    if (!data.hasUrls())
        return QString();
    for (const QUrl& url : data.urls()) {
        const QString path = LocalPathOf(url);
        if (!path.isEmpty() && !FileSystemObject::FolderExists(path))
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
    QString path;
    try {
        path = DroppedFile(*drop.mimeData());
    } catch (const std::bad_alloc&) {
        // Another program's addresses are read whole, and may be too many for the memory left:
        // the drop is taken, and ends in saying so.
        if (TakeFile(drop) && event->type() == QEvent::Drop)
            QMetaObject::invokeMethod(
                &window, [this] { window.txtClientArea_OutOfMemory(); }, Qt::QueuedConnection);
        return true;
    }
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
