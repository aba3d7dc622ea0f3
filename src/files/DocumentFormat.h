#pragma once

#include "platform/Progress.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// How a document is held on disk. A document keeps the format it was loaded with, so that a
// file loaded and saved without edits keeps its bytes.
enum class TextEncoding {
    Utf8,
    Utf16LE,
    Utf16BE,
    Windows1252,
    Latin1, // one character per byte, for bytes Windows-1252 would not give back
};

enum class LineBreak {
    CrLf,
    Lf,
    Cr,
    ParagraphSeparator, // U+2029, which Unicode files may break their lines with
};

class TextBuffer;

struct DocumentFormat {
    TextEncoding Encoding = TextEncoding::Utf8;
    bool ByteOrderMark = false;
    LineBreak Break = LineBreak::CrLf;

    friend bool operator==(const DocumentFormat&, const DocumentFormat&) = default;
};

struct DecodedDocument {
    QString Text; // each line break as one '\n'
    DocumentFormat Format;
};

// Decodes a document file's bytes. Never fails. Bytes are read as UTF-16 behind its byte-order
// mark; as UTF-16 without one where no mark of any kind starts them, they fit
// Utf16ByNulPattern (files/Utf16WithoutMark.h) and are not UTF-8 beyond ASCII; else as UTF-8.
// Bytes that none of these decode exactly load as Windows-1252, or as Latin-1 where Windows-1252
// would not give every byte back. The line-break convention is the document's first line break;
// CR LF when it has none.
DecodedDocument DecodeDocument(const QByteArray& bytes);

// Bytes read block by block, from the first byte again after each Rewind.
class ByteBlocks {
public:
    virtual ~ByteBlocks() = default;
    virtual void Rewind() = 0;
    // The next bytes; empty at the end. The view holds until the next call.
    virtual QByteArrayView Next() = 0;
};

// Decodes as DecodeDocument does the same bytes whole, reading one block at a time straight
// into text, which it empties first, so that the file's bytes and its text are never held at
// once: a block of Latin-1 characters (ASCII, ISO-8859-1, Windows-1252 without its bytes
// 0x80..0x9F) goes in as its own bytes, one byte a character, any other as UTF-16. When a later
// block shows that the bytes need another encoding, text is emptied and filled again from the
// start. admit, where given, is handed the first bytes before anything is decoded, and may
// throw to stop the load there. progress hears the bytes read at each block, counted from the
// start again in a pass after a restart; when it returns false, the decoding throws
// WorkCancelled.
DocumentFormat
DecodeDocumentInBlocks(ByteBlocks& blocks, TextBuffer& text,
                       const std::function<void(QByteArrayView head)>& admit = nullptr,
                       const std::function<bool(qint64 bytesRead)>& progress = nullptr);

// Encodes text in the format so that DecodeDocument reads the bytes back as the same text in the
// same encoding: each line break ('\n', and a U+2029 too) becomes the format's, and a final line
// break is added unless the text already ends with one. Where keeping the text needs it, the final
// break is left off; failing that, UTF-8 and UTF-16 gain a byte-order mark, and text in a
// single-byte encoding, like text that encoding cannot hold, gives nothing, to be written as UTF-8
// (Utf8Like). A lone surrogate half is written as U+FFFD where it stands, except in UTF-16, which
// holds it as it is. A CR in the text does not read back as itself: loading takes it for a line
// break. The bytes go to sink
// in pieces of about a megabyte, so that a large text is not held once more as bytes. Returns the
// format written, which may carry a byte-order mark the given one lacks. Nothing when the encoding
// cannot hold a character or would not give the text back (UTF-8 always can); sink may have had
// pieces by then, and the caller starts again in Utf8Like (SaveDocumentFile,
// files/DocumentStorage.h).
// The text is read from the buffer's pieces, in order, never copied whole: the checks that decide
// how it is written each walk them, and the writing walks them once more, telling progress the
// characters written at each piece (the write cannot be stopped).
std::optional<DocumentFormat> EncodeDocumentPieces(const TextBuffer& text,
                                                   const DocumentFormat& format,
                                                   const std::function<void(QByteArrayView)>& sink,
                                                   const ProgressReport& progress = {});
// As above, for a text held whole.
std::optional<DocumentFormat> EncodeDocumentPieces(const QString& text,
                                                   const DocumentFormat& format,
                                                   const std::function<void(QByteArrayView)>& sink);

// The format in which text that outgrew its encoding is written: UTF-8 with the same line breaks.
DocumentFormat Utf8Like(const DocumentFormat& format);
