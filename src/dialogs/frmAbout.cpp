/*
 * Builds the About dialog from controls placed at fixed design coordinates in twips, and passes
 * its two links to the platform for opening. The constructor sets the window icon, CreateControls
 * fills one DesignedLayout through its helpers and applies it, and Form_Load styles the link
 * labels once they exist. The link labels hold their addresses as their text, which the click
 * handlers read back and send through GotoWeb.
 */
#include "dialogs/frmAbout.h"

#include "BuildInfo.h"
#include "dialogs/ClickLabel.h"
#include "dialogs/DesignedLayout.h"
#include "dialogs/LineControl.h"
#include "dialogs/NamedControl.h"
#include "platform/BundledIcon.h"
#include "platform/ColorValue.h"
#include "platform/Platform.h"

#include <QLabel>
#include <QPushButton>

namespace {

LineControl* AddLine(DesignedLayout& layout, QWidget* parent, const char* name, double x1,
                     double y1, double x2, double y2) {
    return layout.Place(Named(new LineControl(parent, x1, y1, x2, y2), name));
}

// Captions that are fixed take part in sizing the layout (Fit::Caption); the author's name and
// addresses are build settings of any length.
QLabel* AddLabel(DesignedLayout& layout, QWidget* parent, const char* name, const QString& caption,
                 double left, double top, double width, double height, Fit fit) {
    return layout.Place(Named(new QLabel(caption, parent), name), left, top, width, height, fit);
}

ClickLabel* AddLink(DesignedLayout& layout, QWidget* parent, const char* name,
                    const QString& address, double left, double top, double width, double height) {
    auto* link = layout.Place(Named(new ClickLabel(address, parent), name), left, top, width,
                              height, Fit::Values);
    link->setCursor(Qt::PointingHandCursor);
    return link;
}

// A font by its designed face; where the face is not installed, the desktop's sans-serif
// font of that size stands in.
QFont DesignedFont(const QString& face, qreal points, bool bold, bool underline) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Changes copies of the label's font and palette and sets them back, so the other font attributes
// and colours stay as they were.
void ShowAsLink(QLabel* label) {
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, ColorFromValue(0xFF0000, colors));
    label->setPalette(colors);
}

} // namespace

frmAbout::frmAbout(QWidget& owner, Platform& services) : QDialog(&owner), platform(services) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About..."));
    // Must come before CreateControls, which takes the picture for Image1 from windowIcon().
    setWindowIcon(BundledIcon(QStringLiteral("tyloran.svg")));
    CreateControls();
    Form_Load();
}

void frmAbout::CreateControls() {
    // One layout is handed by reference to each helper, so that the single Apply below covers all
    // the controls.
    DesignedLayout layout(*this, DesignedFrame::Resizable);
    Image1 = AddLabel(layout, this, "Image1", QString(), 360, 240, 480, 480, Fit::Values);
    CreateTitle(layout);
    CreateCredits(layout);
    cmdOk = layout.Place(Named(new QPushButton(QStringLiteral("&Ok"), this), "cmdOk"), 3960, 1560,
                         975, 355, Fit::Caption);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &frmAbout::cmdOk_Click);
    cmdOk->setFocus();
    CreateBorder(layout);
    Label6 = AddLabel(layout, this, "Label6", QString(), 120, 2280, 4935, 405, Fit::Values);
    Label6->setWordWrap(true);
    // A QLabel centres its text vertically by default; with top alignment, wrapped lines start at
    // the upper edge of the box.
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout.Apply(5175, 2805);
    // Comes after Apply because the pixmap is requested at the size the label has at this moment.
    Image1->setPixmap(windowIcon().pixmap(Image1->size()));
}

void frmAbout::CreateTitle(DesignedLayout& layout) {
    // The preprocessor joins the two adjacent literals, so the version macro has to be a string
    // literal itself.
    Label2 = AddLabel(layout, this, "Label2", QStringLiteral("Tyloran v" TYLORAN_VERSION), 1080,
                      360, 1695, 255, Fit::Caption);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(DesignedFont(QStringLiteral("Arial"), 8.25, true, true));
    // A QLabel leaves its background unpainted by default; without this the Window colour set
    // below would not show.
    Label2->setAutoFillBackground(true);
    QPalette titleColors = Label2->palette();
    titleColors.setColor(
        QPalette::Window,
        ColorFromValue(SystemColorValue(SystemColor::InactiveTitleBar), titleColors));
    titleColors.setColor(
        QPalette::WindowText,
        ColorFromValue(SystemColorValue(SystemColor::WindowBackground), titleColors));
    Label2->setPalette(titleColors);
    // The four lines frame Label2, which spans 1080 to 2775 across and 360 to 615 down. They run
    // along its edges at x 1070 and 2770 and y 350 and 610, so moving the label means moving them
    // too.
    Line1 = AddLine(layout, this, "Line1", 1070, 340, 1070, 620);
    Line2 = AddLine(layout, this, "Line2", 2770, 350, 2770, 630);
    Line3 = AddLine(layout, this, "Line3", 1080, 610, 2770, 610);
    Line4 = AddLine(layout, this, "Line4", 1080, 350, 2770, 350);
}

void frmAbout::CreateCredits(DesignedLayout& layout) {
    Label1 = AddLabel(layout, this, "Label1", QStringLiteral("Designed and developed by:"), 360,
                      960, 2055, 255, Fit::Caption);
    Label3 = AddLabel(layout, this, "Label3", QStringLiteral(TYLORAN_AUTHOR_NAME), 2520, 960, 1935,
                      255, Fit::Values);
    Label3->setFont(DesignedFont(QStringLiteral("MS Sans Serif"), 8.25, true, false));
    lblLabel1 = AddLabel(layout, this, "lblLabel1", QStringLiteral("E-mail:"), 360, 1320, 465, 255,
                         Fit::Caption);
    lblEmail = AddLink(layout, this, "lblEmail", QStringLiteral(TYLORAN_AUTHOR_EMAIL), 915, 1320,
                       1905, 255);
    lblLabel2 = AddLabel(layout, this, "lblLabel2", QStringLiteral("Website:"), 360, 1680, 735, 255,
                         Fit::Caption);
    lblWebsite = AddLink(layout, this, "lblWebsite", QStringLiteral(TYLORAN_AUTHOR_WEBSITE), 1080,
                         1680, 2295, 255);
    connect(lblEmail, &ClickLabel::Click, this, &frmAbout::lblEmail_Click);
    connect(lblWebsite, &ClickLabel::Click, this, &frmAbout::lblWebsite_Click);
}

// The frame runs from 120 to 5040 across and from 120 to 2160 down. It encloses the OK button,
// which ends at 1560 + 355 = 1915, and stays above Label6, which starts at 2280.
void frmAbout::CreateBorder(DesignedLayout& layout) {
    Line5 = AddLine(layout, this, "Line5", 120, 120, 5040, 120);
    Line6 = AddLine(layout, this, "Line6", 120, 2160, 5040, 2160);
    Line7 = AddLine(layout, this, "Line7", 120, 120, 120, 2160);
    Line8 = AddLine(layout, this, "Line8", 5040, 120, 5040, 2170);
}

void frmAbout::Form_Load() {
    ShowAsLink(lblEmail);
    ShowAsLink(lblWebsite);
}

// The label holds the bare address, so the scheme that makes it a mail link is added here.
void frmAbout::lblEmail_Click() {
    GotoWeb(QStringLiteral("mailto:") + lblEmail->text());
}

// The label's text goes out as it stands, with no scheme added.
void frmAbout::lblWebsite_Click() {
    GotoWeb(lblWebsite->text());
}

void frmAbout::GotoWeb(const QString& URL) {
    platform.OpenAddress(URL);
}

// For a visible dialog, close() ends in reject(), so the result code is Rejected although the
// button says OK.
void frmAbout::cmdOk_Click() {
    close();
}
