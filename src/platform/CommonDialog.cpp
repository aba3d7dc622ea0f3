/*
 * Hands each dialog to the platform with the object itself, which carries the settings in and the
 * choices out, and turns filter and folder texts into the forms Qt's file dialogs take.
 */
#include "platform/CommonDialog.h"

#include "platform/NativePath.h"
#include "platform/Platform.h"

#include <QFileInfo>

#include <algorithm>

void CommonDialog::ShowOpen() {
    platform->ShowOpen(*this);
}

void CommonDialog::ShowSave() {
    platform->ShowSave(*this);
}

bool CommonDialog::ShowColor() {
    return platform->ShowColor(*this);
}

bool CommonDialog::ShowFont() {
    return platform->ShowFont(*this);
}

QString CommonDialog::QtInitialFolder(const QString& initDir) {
    const QString shown = DisplayablePath(initDir);
    // Finds the first character that the displayable form changed. This form of std::mismatch
    // reads shown as far as initDir goes, so shown must not be the shorter one.
    const qsizetype firstStray =
        std::mismatch(initDir.cbegin(), initDir.cend(), shown.cbegin()).first - initDir.cbegin();
    if (firstStray == initDir.size())
        return initDir;
    // With the stray at index 4 of "/a/bX/c", the slash found is at 2 and the result is "/a".
    const qsizetype slash = initDir.lastIndexOf(QLatin1Char('/'), firstStray);
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : initDir.left(slash);
}

QList<CommonDialog::NameFilter> CommonDialog::ParseFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QList<NameFilter> filters;
    // A last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append({parts[i], parts[i + 1]});
    return filters;
}

QStringList CommonDialog::QtNameFilters(const QString& filter) {
    QStringList result;
    for (const NameFilter& f : ParseFilter(filter)) {
        QStringList patterns = f.Pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        QString description = f.Description;
        // "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt *.log)": the old bracket goes, or the
        // patterns would stand there twice.
        const qsizetype paren = description.lastIndexOf(QLatin1String(" ("));
        if (paren > 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(paren);
        result.append(description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')'));
    }
    return result;
}
