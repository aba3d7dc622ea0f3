#pragma once

#include <QString>

// The caption always ends in the application's 7-character name; each new caption is built
// from the current one.
QString UntitledCaption(const QString& current);
// A title's bytes that are not UTF-8 show as U+FFFD.
QString DocumentCaption(const QString& title, const QString& current);
