#pragma once

#include <QPixmap>
#include <QWidget>

// A box with a drawing surface of its own size that keeps what is drawn on it across repaints.
// Its background shows through the transparent parts of the drawing.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The surface to draw on, transparent where nothing was drawn yet. Call update() after
    // drawing.
    QPaintDevice& Surface();
    // Assigns an empty picture.
    void ClearPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture;
};
