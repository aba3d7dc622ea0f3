#pragma once

#include <QObject>
#include <QString>

class QDropEvent;
class QMimeData;
class QUrl;
class frmMainForm;

// The local path a file address names, with the bytes of its percent-encoded path kept
// (NativePath); "localhost" is this machine. Empty for an address that is not a local file.
QString LocalPathOf(const QUrl& url);

// The file that a drop from a file manager brings: the first local file among its addresses
// (a folder does not count); empty when it brings none, as with text or a web address.
QString DroppedFile(const QMimeData& data);

// Lets a file dropped onto the main window or its text area open as Open opens it. Drops that
// bring no file, such as text onto the text area, go on as usual.
class FileDrop : public QObject {
public:
    explicit FileDrop(frmMainForm& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool TakeFile(QDropEvent& event) const;

    frmMainForm& window;
};
