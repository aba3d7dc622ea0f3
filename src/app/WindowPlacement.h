#pragma once

#include <QList>
#include <QRect>

// The outer frame of a window restored from the store, kept where a screen shows it: a frame
// that lies entirely off every screen is moved onto the primary one, keeping its size when that
// fits, otherwise fitted to the screen.
QRect KeptOnScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary);

// The window state as stored: 0 normal, 1 minimised, 2 maximised.
int StoredWindowState(Qt::WindowStates states);
// The window state for a stored value; a value the window does not take is a Failure.
Qt::WindowStates WindowStateOf(int stored);
