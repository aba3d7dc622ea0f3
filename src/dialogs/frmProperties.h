#pragma once

#include <QDialog>

class DesignedLayout;
class Document;
class LineControl;
class PictureBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Facts about the file the document is bound to, read once when the dialog loads. It only
// shows; it changes nothing.
class frmProperties : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog, owned by owner, and runs its Load on the document, which must outlive
    // the dialog.
    frmProperties(QWidget& owner, const Document& document);

    PictureBox* picIcon = nullptr;
    QLabel* lblFileName = nullptr;
    LineControl* Line1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblType = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtLocation = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblSize = nullptr;
    LineControl* Line3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblDOSName = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblCreated = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblModified = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lblAccessed = nullptr;
    LineControl* Line2 = nullptr;
    QLabel* Label8 = nullptr;
    QCheckBox* chkReadOnly = nullptr;
    QPushButton* cmdOk = nullptr;

    void Form_Load();
    void cmdOk_Click();

private:
    void CreateControls();
    // The file's type, folder and size.
    void CreatePlace(DesignedLayout& layout);
    // Its short name and its times.
    void CreateNameAndTimes(DesignedLayout& layout);
    void ShowFileIcon(const QString& FileName);
    void ShowFileFacts(const QString& path);

    const Document& document;
};
