/*
 * Keeps a restored window frame in sight, and translates between Qt's window states and the
 * numbers stored for them.
 */
#include "app/WindowPlacement.h"

#include "platform/Failure.h"

QRect KeptOnScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary) {
    for (const QRect& screen : screens)
        if (screen.intersects(frame))
            return frame;
    // On a 1920x1080 primary screen at 0,0 a lost 800x600 frame keeps its size and lands at
    // 560,240.
    const QSize size = frame.size().boundedTo(primary.size()).expandedTo(QSize(1, 1));
    QRect kept(QPoint(0, 0), size);
    kept.moveCenter(primary.center());
    return kept;
}

int StoredWindowState(Qt::WindowStates states) {
    // Minimised wins when both flags are set.
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    return 0;
}

Qt::WindowStates WindowStateOf(int stored) {
    switch (stored) {
    case 0:
        return Qt::WindowNoState;
    case 1:
        return Qt::WindowMinimized;
    case 2:
        return Qt::WindowMaximized;
    default:
        throw MakeFailure(ErrorNumber::InvalidPropertyValue);
    }
}
