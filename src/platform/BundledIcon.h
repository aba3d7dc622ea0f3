#pragma once

#include <QIcon>
#include <QString>

// One of the icons bundled with the editor (resources/icons), by file name: "tyloran.svg".
QIcon BundledIcon(const QString& fileName);
