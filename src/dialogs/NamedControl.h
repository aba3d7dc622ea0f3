#pragma once

#include <QObject>
#include <QString>

// The control, named as the design names it (its object name), for chaining into a layout.
template <typename Control> Control* Named(Control* control, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}
