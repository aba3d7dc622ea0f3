#include "platform/MessageStyle.h"
#include "platform/QtPlatform.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// A message box belongs to a window of the editor, so that it is shown over it.
class tst_MessageOwner : public QObject {
    Q_OBJECT

    // Shows a box through the platform and returns the window it was given as its owner.
    static QWidget* OwnerOfNextBox() {
        QWidget* owner = nullptr;
        QTimer::singleShot(0, [&owner] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            owner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        });
        QtPlatform().ShowMessage("text", "title", MessageStyle::OkOnly);
        return owner;
    }

private Q_SLOTS:
    void aBoxBelongsToTheActiveWindow() {
        QMainWindow main;
        QWidget other;
        main.show();
        other.show();
        QApplication::setActiveWindow(&other);
        QCOMPARE(QApplication::activeWindow(), &other);
        QCOMPARE(OwnerOfNextBox(), &other);
    }

    void withNoActiveWindowABoxBelongsToTheMainWindow() {
        QMainWindow hidden;
        QMainWindow main;
        main.show();
        QApplication::setActiveWindow(nullptr);
        QVERIFY(!QApplication::activeWindow());
        QCOMPARE(OwnerOfNextBox(), &main);
    }
};

QTEST_MAIN(tst_MessageOwner)
#include "tst_MessageOwner.moc"
