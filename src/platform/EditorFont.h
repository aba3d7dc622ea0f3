#pragma once

#include <QFont>

// A font for the face that renders monospaced when the face is missing, as the designed
// "Fixedsys" is on Linux. The face name stays as given.
QFont EditorFont(const QString& face, float points);

// The font with the face it really renders in as its one face, e.g. the monospaced fallback of
// a missing face. A font dialog looks up only the first face it is given.
QFont ShownFont(const QFont& font);
