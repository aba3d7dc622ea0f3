#pragma once

#include <QDialog>

class ClickLabel;
class DesignedLayout;
class LineControl;
class QLabel;
class Platform;
class QPushButton;

// The application's name and version, its author and two links the desktop opens.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog, owned by owner, and runs its Load. The links open through platform,
    // which must outlive the dialog.
    frmAbout(QWidget& owner, Platform& platform);

    QLabel* Image1 = nullptr;
    QLabel* Label2 = nullptr;
    LineControl* Line1 = nullptr;
    LineControl* Line2 = nullptr;
    LineControl* Line3 = nullptr;
    LineControl* Line4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblLabel1 = nullptr;
    ClickLabel* lblEmail = nullptr;
    QLabel* lblLabel2 = nullptr;
    ClickLabel* lblWebsite = nullptr;
    QPushButton* cmdOk = nullptr;
    LineControl* Line5 = nullptr;
    LineControl* Line6 = nullptr;
    LineControl* Line7 = nullptr;
    LineControl* Line8 = nullptr;
    QLabel* Label6 = nullptr;

    // Hands the address to the desktop; whatever becomes of it is not reported.
    void GotoWeb(const QString& URL);

    void Form_Load();
    void lblEmail_Click();
    void lblWebsite_Click();
    void cmdOk_Click();

private:
    void CreateControls();
    // The name and version in their box.
    void CreateTitle(DesignedLayout& layout);
    // The author and the two links.
    void CreateCredits(DesignedLayout& layout);
    // The lines around the name, the credits and the OK button.
    void CreateBorder(DesignedLayout& layout);

    Platform& platform;
};
