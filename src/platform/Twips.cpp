/*
 * Converts between twips and pixels, rounding to whole units: at 96 DPI, 100 twips become 7
 * pixels, which come back as 105.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

int TwipsToPixels(double twips, double dotsPerInch) {
    return int(std::lround(twips * dotsPerInch / TwipsPerInch));
}

double PixelsToTwips(int pixels, double dotsPerInch) {
    return std::round(pixels * TwipsPerInch / dotsPerInch);
}

double LogicalDpi(const QWidget* widget) {
    const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = screen->logicalDotsPerInch();
    // A DPI of 0 would make PixelsToTwips divide by zero.
    return dpi > 0 ? dpi : 96.0;
}
