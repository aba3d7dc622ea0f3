#include "dialogs/DesignedLayout.h"

#include "dialogs/LineControl.h"
#include "platform/Twips.h"

#include <QWidget>

#include <algorithm>

DesignedLayout::DesignedLayout(QWidget* layoutWindow, double clientWidth, double clientHeight)
    : window(layoutWindow), client(clientWidth, clientHeight) {}

LineControl* DesignedLayout::Place(LineControl* line) {
    lines.append(line);
    return line;
}

double DesignedLayout::ZoomForCaptions(double dpi) const {
    double needed = 1;
    for (const Placed& placed : controls) {
        if (!placed.FixedCaption)
            continue;
        const double designed = placed.Twips.width() * dpi / TwipsPerInch;
        needed = std::max(needed, placed.Control->sizeHint().width() / designed);
    }
    return needed;
}

void DesignedLayout::Apply() {
    const double dpi = LogicalDpi(window);
    zoom = ZoomForCaptions(dpi);
    const auto pixels = [&](double twips) { return TwipsToPixels(twips * zoom, dpi); };
    for (const Placed& placed : controls) {
        const QRectF& t = placed.Twips;
        placed.Control->setGeometry(pixels(t.left()), pixels(t.top()), pixels(t.width()),
                                    pixels(t.height()));
    }
    for (LineControl* line : lines)
        line->PlaceAt(zoom * dpi);
    window->resize(pixels(client.width()), pixels(client.height()));
}
