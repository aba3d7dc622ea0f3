/*
 * Reads and sets the window's outer frame in twips, although Qt sizes only the client area inside
 * it. A change goes into intendedFrame, and ApplyIntendedFrame takes off the border known at that
 * moment. Before the window is shown that border may still be missing, so showing it starts a
 * check that repeats until the frame appears and then applies intendedFrame again.
 */
#include "app/WindowPlacement.h"
#include "app/frmMainForm.h"
#include "platform/Twips.h"
#include "settings/SettingsKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int FrameCheckInterval = 50; // ms
constexpr int FrameChecks = 40;
} // namespace

QString frmMainForm::KeyOf(WindowMeasure measure) {
    switch (measure) {
    case WindowMeasure::Width:
        return Settings::Width;
    case WindowMeasure::Height:
        return Settings::Height;
    case WindowMeasure::Left:
        return Settings::Left;
    case WindowMeasure::Top:
        break;
    }
    return Settings::Top;
}

bool frmMainForm::PositionsWindows() const {
    // Wayland leaves the place of a window to the compositor.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Measures the frame as it is now, not intendedFrame. At 96 dpi a pixel is 15 twips, so a frame
// 640 pixels wide gives 9600.
double frmMainForm::OuterMeasure(WindowMeasure measure) const {
    const QRect frame = frameGeometry();
    const double dpi = LogicalDpi(this);
    switch (measure) {
    case WindowMeasure::Width:
        return PixelsToTwips(frame.width(), dpi);
    case WindowMeasure::Height:
        return PixelsToTwips(frame.height(), dpi);
    case WindowMeasure::Left:
        return PixelsToTwips(frame.x(), dpi);
    case WindowMeasure::Top:
        break;
    }
    return PixelsToTwips(frame.y(), dpi);
}

void frmMainForm::ApplyDesignedPlacement() {
    SetOuterMeasure(WindowMeasure::Width, DesignedOuterWidth);
    SetOuterMeasure(WindowMeasure::Height, DesignedOuterHeight);
    SetOuterMeasure(WindowMeasure::Left, DesignedLeft);
    SetOuterMeasure(WindowMeasure::Top, DesignedTop);
}

// Starts from the present frame and changes one measure, so that successive calls build on each
// other. A width or height below 1 pixel becomes 1; left and top may be negative, as on a screen
// left of the primary one.
void frmMainForm::SetOuterMeasure(WindowMeasure measure, qint32 twips) {
    const int pixels = TwipsToPixels(twips, LogicalDpi(this));
    intendedFrame = frameGeometry();
    switch (measure) {
    case WindowMeasure::Width:
        intendedFrame.setWidth(qMax(1, pixels));
        break;
    case WindowMeasure::Height:
        intendedFrame.setHeight(qMax(1, pixels));
        break;
    case WindowMeasure::Left:
        intendedFrame.moveLeft(pixels);
        break;
    case WindowMeasure::Top:
        intendedFrame.moveTop(pixels);
        break;
    }
    ApplyIntendedFrame();
}

void frmMainForm::ApplyIntendedFrame() {
    // Qt sizes the client area; the frame around it is what the window manager adds.
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QSize border(frame.width() - client.width(), frame.height() - client.height());
    if (PositionsWindows())
        move(intendedFrame.topLeft());
    // With a frame of 810x640 around a client area of 800x600 the border is 10x40, so an intended
    // 1000x700 gives a client area of 990x660.
    resize((intendedFrame.size() - border).expandedTo(QSize(1, 1)));
}

// Judges intendedFrame, so it must follow the SetOuterMeasure calls that fill it.
void frmMainForm::KeepOnScreen() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || screens.isEmpty())
        return;
    const QRect kept = KeptOnScreen(intendedFrame, screens, primary->availableGeometry());
    if (kept != intendedFrame) {
        intendedFrame = kept;
        ApplyIntendedFrame();
    }
}

void frmMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A positive count means a check is under way and -1 that it has ended, so showing the window
    // again does not undo a size the user chose since.
    if (frameChecksLeft == 0 && !closingConfirmed) {
        frameChecksLeft = FrameChecks;
        CorrectFrameOnceKnown();
    }
}

void frmMainForm::CorrectFrameOnceKnown() {
    // The frame is known only once the window manager has framed the shown window; then the
    // client area is sized again so that the outer size is the one restored.
    const bool framed = frameGeometry() != geometry();
    // Counting down from 40, the first 39 calls without a frame each set a 50 ms timer, so the
    // wait ends after about 2 seconds. A window that gets no frame keeps its size.
    if (!framed && --frameChecksLeft > 0) {
        QTimer::singleShot(FrameCheckInterval, this, &frmMainForm::CorrectFrameOnceKnown);
        return;
    }
    frameChecksLeft = -1;
    // A minimised or maximised window is left alone, since sizing would make it normal.
    if (framed && windowState() == Qt::WindowNoState && frameGeometry() != intendedFrame)
        ApplyIntendedFrame();
}
