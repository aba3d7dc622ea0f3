#include "platform/BundledIcon.h"

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void RegisterResources() {
    Q_INIT_RESOURCE(tyloran);
}

QIcon BundledIcon(const QString& fileName) {
    // The icons live in the editor library's resources, which a program linking the library
    // statically registers before first use.
    static const bool registered = (RegisterResources(), true);
    Q_UNUSED(registered);
    return QIcon(QStringLiteral(":/icons/") + fileName);
}
