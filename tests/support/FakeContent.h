#pragma once

#include "files/DocumentContent.h"

#include <QString>

// A document's text held as a plain string, for documents tested without a window. Counts the
// texts set, so that a test sees whether a failed load touched the text.
class FakeContent : public DocumentContent {
public:
    QString TextToSave() const override { return Text; }
    void SetText(const QString& text) override {
        Text = text;
        ++TextsSet;
    }
    bool IsEmpty() const override { return Text.isEmpty(); }

    QString Text;
    int TextsSet = 0;
};
