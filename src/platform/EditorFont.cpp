#include "platform/EditorFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

bool IsAcceptedFontName(const QString& face) {
    return face.size() <= LongestFontName;
}

QFont EditorFont(const QString& face, float points) {
    QFont font(face);
    if (!QFontDatabase::hasFamily(face)) {
        font.setFamilies({face, QStringLiteral("DejaVu Sans Mono"),
                          QStringLiteral("Noto Sans Mono"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("Monospace")});
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    }
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

QFont ShownFont(const QFont& font) {
    const QFontInfo rendered(font);
    QFont shown(font);
    shown.setFamilies({rendered.family()});
    // A dialog names the style by the face's own word for it ("Book"); without it, it falls
    // back on the first style the face lists, which may be oblique.
    shown.setStyleName(rendered.styleName());
    return shown;
}
