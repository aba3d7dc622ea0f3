#pragma once

#include "files/DocumentContent.h"
#include "text/TextBuffer.h"

#include <QString>

#include <utility>

// A document's text held as a plain string, for documents tested without a window. Counts the
// texts set, so that a test sees whether a failed load touched the text.
class FakeContent : public DocumentContent {
public:
    const TextBuffer& TextToSave() const override {
        saved = TextBuffer(Text);
        return saved;
    }
    void SetText(QString text) override {
        Text = std::move(text);
        ++TextsSet;
    }
    void SetBuffer(TextBuffer text) override { SetText(text.Text()); }
    bool IsEmpty() const override { return Text.isEmpty(); }

    QString Text;
    int TextsSet = 0;

private:
    mutable TextBuffer saved;
};
