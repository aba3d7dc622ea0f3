/*
 * Keeps a drawing in a pixmap that callers paint on through Surface, and copies it to the widget
 * at each repaint.
 */
#include "dialogs/PictureBox.h"

#include <QPainter>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

QPaintDevice& PictureBox::Surface() {
    const qreal ratio = devicePixelRatioF();
    // Sizes are compared in device-independent units: at ratio 2 a 32 by 32 box matches its 64 by
    // 64 pixmap.
    if (picture.isNull() || picture.deviceIndependentSize() != QSizeF(size())) {
        QPixmap resized(size() * ratio);
        resized.setDevicePixelRatio(ratio);
        resized.fill(Qt::transparent);
        if (!picture.isNull()) {
            QPainter painter(&resized);
            painter.drawPixmap(0, 0, picture);
        }
        picture = resized;
    }
    return picture;
}

void PictureBox::ClearPicture() {
    picture = QPixmap();
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture);
}
