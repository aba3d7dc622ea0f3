#pragma once

#include "files/DocumentFormat.h"

#include <QByteArray>

// A document's bytes as a save writes them, and the format written.
struct EncodedDocument {
    QByteArray Bytes;
    DocumentFormat Format;
};

// Saves text in format to a file in memory, through the code that saves documents, and gives
// back what was written.
EncodedDocument EncodeDocument(const QString& text, const DocumentFormat& format);
