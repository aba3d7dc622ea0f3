/*
 * Shows the facts of the document's file in labels that stay empty until they are filled.
 * CreateControls places captions, values and separating lines in one DesignedLayout and applies
 * it; Form_Load then asks the document for its path and passes it to ShowFileFacts. That method
 * reads the file's details in one call, fills the labels and has ShowFileIcon draw the icon. The
 * data flows one way, from the file to the controls.
 */
#include "dialogs/frmProperties.h"

#include "dialogs/Declares.h"
#include "dialogs/DesignedLayout.h"
#include "dialogs/LineControl.h"
#include "dialogs/NamedControl.h"
#include "dialogs/PictureBox.h"
#include "dialogs/SizeText.h"
#include "files/Document.h"
#include "platform/BundledIcon.h"
#include "platform/ColorValue.h"
#include "platform/Failure.h"
#include "platform/FileSystemObject.h"
#include "platform/NativePath.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

// A label that shows a value; empty until Load fills it.
QLabel* AddValue(DesignedLayout& layout, QWidget* parent, const char* name, double left, double top,
                 double width, double height) {
    // Fit::Values marks text whose length is not known at design time, unlike the fixed captions
    // of AddCaption.
    return layout.Place(Named(new QLabel(parent), name), left, top, width, height, Fit::Values);
}

QLabel* AddCaption(DesignedLayout& layout, QWidget* parent, const char* name,
                   const QString& caption, double left, double top, double width, double height) {
    return layout.Place(Named(new QLabel(caption, parent), name), left, top, width, height,
                        Fit::Caption);
}

LineControl* AddLine(DesignedLayout& layout, QWidget* parent, const char* name, double x1,
                     double y1, double x2, double y2) {
    // These separators are 2 pixels wide instead of the default 1.
    auto* line = Named(new LineControl(parent, x1, y1, x2, y2, 2), name);
    // LineControl draws in its foreground role's colour, so changing the role recolours the line
    // without giving it a palette of its own.
    line->setForegroundRole(QPalette::Mid);
    return layout.Place(line);
}

// A time in the user's short date-and-time form; empty where the file system keeps none.
QString DateTimeText(const QDateTime& time) {
    return time.isValid() ? QLocale().toString(time, QLocale::ShortFormat) : QString();
}

} // namespace

frmProperties::frmProperties(QWidget& owner, const Document& shown)
    : QDialog(&owner), document(shown) {
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    setWindowIcon(BundledIcon(QStringLiteral("document.svg")));
    CreateControls();
    Form_Load();
}

void frmProperties::CreateControls() {
    DesignedLayout layout(*this, DesignedFrame::Resizable);
    // With 1440 twips to the inch, 480 twips are a third of an inch: 32 pixels at 96 dots per
    // inch.
    picIcon = layout.Place(Named(new PictureBox(this), "picIcon"), 180, 120, 480, 480, Fit::Values);
    lblFileName = AddValue(layout, this, "lblFileName", 840, 240, 3255, 255);
    Line1 = AddLine(layout, this, "Line1", 120, 840, 4200, 840);
    CreatePlace(layout);
    CreateNameAndTimes(layout);
    Label8 =
        AddCaption(layout, this, "Label8", QStringLiteral("Attributes:"), 120, 4280, 1335, 255);
    chkReadOnly =
        layout.Place(Named(new QCheckBox(QStringLiteral("Read-only"), this), "chkReadOnly"), 1560,
                     4280, 1095, 255, Fit::Caption);
    // The box only reports the state; disabled, it cannot be toggled by the user.
    chkReadOnly->setEnabled(false);

    cmdOk = layout.Place(Named(new QPushButton(QStringLiteral("OK"), this), "cmdOk"), 1560, 4800,
                         1215, 375, Fit::Caption);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmProperties::cmdOk_Click);
    cmdOk->setFocus();
    layout.Apply(4335, 5325);
}

void frmProperties::CreatePlace(DesignedLayout& layout) {
    Label1 = AddCaption(layout, this, "Label1", QStringLiteral("Type:"), 120, 1080, 855, 255);
    lblType = AddValue(layout, this, "lblType", 1080, 1080, 3015, 255);
    Label2 = AddCaption(layout, this, "Label2", QStringLiteral("Location:"), 120, 1440, 855, 255);
    // A frameless, read-only line edit looks like a label, but a long path can be scrolled,
    // selected and copied.
    txtLocation =
        layout.Place(Named(new QLineEdit(this), "txtLocation"), 1080, 1440, 3015, 285, Fit::Values);
    txtLocation->setFrame(false);
    txtLocation->setReadOnly(true);
    QPalette locationColors = txtLocation->palette();
    // A line edit fills its background with the Base colour, so that is the one replaced to blend
    // it into the dialog.
    locationColors.setColor(QPalette::Base,
                            ColorFromValue(SystemColorValue(SystemColor::Light3D), palette()));
    txtLocation->setPalette(locationColors);
    Label3 = AddCaption(layout, this, "Label3", QStringLiteral("Size:"), 120, 1800, 855, 255);
    lblSize = AddValue(layout, this, "lblSize", 1080, 1800, 3015, 255);
    Line3 = AddLine(layout, this, "Line3", 120, 2280, 4200, 2280);
}

void frmProperties::CreateNameAndTimes(DesignedLayout& layout) {
    Label4 =
        AddCaption(layout, this, "Label4", QStringLiteral("MS-DOS Name:"), 120, 2520, 1335, 255);
    lblDOSName = AddValue(layout, this, "lblDOSName", 1560, 2520, 2535, 255);
    Label5 = AddCaption(layout, this, "Label5", QStringLiteral("Created:"), 120, 2880, 1335, 255);
    lblCreated = AddValue(layout, this, "lblCreated", 1560, 2880, 2535, 255);
    Label6 = AddCaption(layout, this, "Label6", QStringLiteral("Modified:"), 120, 3240, 1335, 255);
    lblModified = AddValue(layout, this, "lblModified", 1560, 3240, 2535, 255);
    Label7 = AddCaption(layout, this, "Label7", QStringLiteral("Accessed:"), 120, 3600, 1335, 255);
    lblAccessed = AddValue(layout, this, "lblAccessed", 1560, 3600, 2535, 255);
    Line2 = AddLine(layout, this, "Line2", 120, 4080, 4200, 4080);
}

void frmProperties::Form_Load() {
    const QString path = document.FullPathToFile();
    // Without a path there is no file to describe: the values stay empty and the box stays
    // unchecked.
    if (path.isEmpty())
        return;
    ShowFileFacts(path);
    // Runs even when ShowFileFacts could not read the file, since that method handles the failure
    // itself and returns normally.
    chkReadOnly->setChecked(document.IsReadOnly(path));
}

void frmProperties::ShowFileFacts(const QString& path) {
    FileSystemObject::File file;
    try {
        // All the facts are fetched before any label is touched, so a failure never leaves the
        // dialog half filled.
        file = FileSystemObject::GetFile(path);
    } catch (const Failure&) {
        // The file was deleted or moved out of reach since it was opened: say which file is
        // meant and leave its facts empty.
        lblFileName->setText(DisplayablePath(FileSystemObject::NameOf(path)));
        txtLocation->setText(DisplayablePath(FileSystemObject::ParentFolderOf(path)));
        return;
    }
    ShowFileIcon(path);
    lblFileName->setText(DisplayablePath(file.Name));
    lblType->setText(file.Type);
    txtLocation->setText(DisplayablePath(file.ParentFolder));
    // setText leaves the cursor at the end, which would scroll a long path to its tail; moving it
    // to 0 shows the beginning.
    txtLocation->setCursorPosition(0);
    // For example, 1536 bytes give 1536 / 256 * 25 = 150 hundredths, shown as "1.5 KB (1536
    // Bytes)".
    lblSize->setText(SizeText(file.Size));
    lblDOSName->setText(DisplayablePath(file.ShortName));
    lblCreated->setText(DateTimeText(file.DateCreated));
    lblAccessed->setText(DateTimeText(file.DateLastAccessed));
    lblModified->setText(DateTimeText(file.DateLastModified));
}

void frmProperties::ShowFileIcon(const QString& FileName) {
    using namespace Declares;
    SHFILEINFOA info;
    // One call yields both parts the drawing needs: the return value is passed on as the image
    // list, and info.iIcon is the icon's index in it.
    const quintptr imageList = SHGetFileInfoA(NativePath(FileName), 0, info, sizeof(info),
                                              SHGFI_SYSICONINDEX | SHGFI_EXETYPE | SHGFI_TYPENAME |
                                                  SHGFI_DISPLAYNAME | SHGFI_SHELLICONSIZE);
    // Surface() then starts from a new transparent pixmap of the box's size. Without this, an
    // earlier drawing would show through the transparent parts of the icon.
    picIcon->ClearPicture();
    ImageList_Draw(imageList, info.iIcon, picIcon->Surface(), 0, 0, ILD_TRANSPARENT);
    // Drawing on the surface changes only the stored pixmap; this schedules the repaint that
    // brings it to the screen.
    picIcon->update();
}

// There is nothing to save, so OK does the same as the close box.
void frmProperties::cmdOk_Click() {
    close();
}
