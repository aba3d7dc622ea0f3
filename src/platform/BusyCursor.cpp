/*
 * Pairs each live object with one entry on Qt's override-cursor stack and counts them, so nested
 * scopes stay busy until the last one ends.
 */
#include "platform/BusyCursor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

namespace {
int busyScopes = 0;
} // namespace

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyScopes;
}

BusyCursor::~BusyCursor() {
    --busyScopes;
    QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::Active() {
    return busyScopes > 0;
}

void BusyCursor::DrawPendingPaints(const QWidget& window) {
    if (!window.isVisible())
        return;
    // User input stays queued for a later pass.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
