#pragma once

#include <QObject>
#include <QString>

class QDropEvent;
class QMimeData;
class frmMainForm;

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
