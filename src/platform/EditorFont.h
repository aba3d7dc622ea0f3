#pragma once

#include <QFont>

// Real family names are far shorter; looking a longer one up in the font system takes seconds
// for a few hundred thousand characters, so such a face is not a value the text area accepts.
constexpr qsizetype LongestFontName = 256;
bool IsAcceptedFontName(const QString& face);

// A font for the face that renders monospaced when the face is missing, as the designed
// "Fixedsys" is on Linux. The face name stays as given.
QFont EditorFont(const QString& face, float points);

// The font with the face and style it really renders in as its one face, e.g. the monospaced
// fallback of a missing face. A font dialog looks up only the first face it is given.
QFont ShownFont(const QFont& font);
