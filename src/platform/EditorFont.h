#pragma once

#include <QFont>

// A font for the face that renders monospaced when the face is missing, as the designed
// "Fixedsys" is on Linux. The face name stays as given.
QFont EditorFont(const QString& face, float points);
