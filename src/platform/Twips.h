#pragma once

class QWidget;

// Window measures are kept in twips, 1/1440 inch: 15 twips to the pixel at 96 DPI.
// Pixels here are Qt's device-independent pixels, converted with the screen's logical DPI.
constexpr double TwipsPerInch = 1440.0;

int TwipsToPixels(double twips, double dotsPerInch);
double PixelsToTwips(int pixels, double dotsPerInch);

// The logical DPI of the screen that shows the widget, or of the primary screen.
double LogicalDpi(const QWidget* widget = nullptr);
