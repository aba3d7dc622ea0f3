#pragma once

#include <QString>

class TextBuffer;

// The text of the document, as whatever holds it offers it: the main window's text area
// (app/ClientTextArea.h), or a plain string in tests. The document reaches its text only
// through this, so that it loads and saves without a window.
class DocumentContent {
public:
    virtual ~DocumentContent() = default;
    // The whole text, each line break as '\n' or as U+2029 (the encoder takes both), as the
    // pieces the holder keeps: a save reads them in place.
    virtual const TextBuffer& TextToSave() const = 0;
    // Replaces the whole text. Taken by value, so that a holder may keep the string handed over
    // instead of copying it.
    virtual void SetText(QString text) = 0;
    // Replaces the whole text with a buffer built elsewhere (a loaded file's), taking it over
    // without flattening it.
    virtual void SetBuffer(TextBuffer text) = 0;
    // Asked at every keystroke: must not copy the text.
    virtual bool IsEmpty() const = 0;
};
