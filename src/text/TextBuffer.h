#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// A stored piece of text, or part of one, as the buffer holds it: Latin-1 characters one byte
// each, or UTF-16. Valid until the next edit of the buffer that holds it.
class PieceView {
public:
    PieceView() = default;
    PieceView(QLatin1StringView text) : chars(text.data()), length(text.size()), latin1(true) {}
    PieceView(QStringView text) : chars(text.utf16()), length(text.size()), latin1(false) {}

    bool IsLatin1() const { return latin1; }
    qsizetype size() const { return length; }
    bool isEmpty() const { return length == 0; }
    // Only for a Latin-1 piece.
    QLatin1StringView Latin1() const { return {static_cast<const char*>(chars), length}; }
    // Only for a UTF-16 piece.
    QStringView Utf16() const { return {static_cast<const char16_t*>(chars), length}; }
    QChar at(qsizetype index) const {
        return latin1 ? QChar(uchar(Latin1()[index].toLatin1())) : Utf16()[index];
    }
    PieceView mid(qsizetype position, qsizetype count) const {
        return latin1 ? PieceView(Latin1().mid(position, count))
                      : PieceView(Utf16().mid(position, count));
    }
    // visit(QLatin1StringView) or visit(QStringView), whichever the piece is.
    template <typename F> decltype(auto) Visit(F&& visit) const {
        return latin1 ? visit(Latin1()) : visit(Utf16());
    }
    // Writes the characters as UTF-16 from `to`; returns the end of what it wrote.
    char16_t* WidenInto(char16_t* to) const;
    // Writes the leading characters that are Latin-1, one byte each, from `to`; returns how
    // many (all of them for a Latin-1 piece).
    qsizetype NarrowInto(char* to) const;

private:
    const void* chars = nullptr;
    qsizetype length = 0;
    bool latin1 = true;
};

class TextSlice;

namespace TextPieces {
using Visitor = void (*)(void* context, PieceView piece);

// Hands visit each piece a walk gives, as a PieceView, or widened to a QStringView for a
// visitor that takes only that (a Latin-1 piece is widened into one reused block, so such a
// view lasts only for its call).
template <typename Visit, typename Walk> void ForEach(Visit& visit, Walk&& walk) {
    if constexpr (std::is_invocable_v<Visit&, PieceView>) {
        walk([](void* context, PieceView piece) { (*static_cast<Visit*>(context))(piece); },
             const_cast<void*>(static_cast<const void*>(&visit)));
    } else {
        struct Widening {
            Visit& visit;
            QString block;
            void operator()(PieceView piece) {
                if (!piece.IsLatin1())
                    return void(visit(piece.Utf16()));
                block.resize(piece.size());
                piece.WidenInto(reinterpret_cast<char16_t*>(block.data()));
                visit(QStringView(block));
            }
        } widening{visit, {}};
        walk([](void* context, PieceView piece) { (*static_cast<Widening*>(context))(piece); },
             static_cast<void*>(&widening));
    }
}
} // namespace TextPieces

// The text of a document with an index of its line breaks. Positions are UTF-16 code-unit
// offsets; a line break is one '\n' (a '\r' is an ordinary character of its line).
//
// The text is kept in pieces of at most 4096 characters, each a slice of a string that may be
// shared (a loaded or replaced text is sliced in place, not copied), in a balanced tree (a
// treap) whose nodes know the length and the '\n' count of their subtree. A piece whose
// characters are all Latin-1 (U+0000..U+00FF: ASCII, most Windows-1252 text) is held one byte a
// character, any other as UTF-16, except a slice of a string that someone else holds too (an
// undo record's text, say), which narrowing would copy. A piece that gains a wider character
// is widened; one that loses its last, or is cut from one, is narrowed again. Offset to line and
// line to offset descend the tree and scan one piece: O(log n). An edit changes one piece in place,
// or splits and joins the tree around its own pieces: O(log n + its own length). Memory is the text
// at 1 byte (Latin-1) or 2 bytes per character plus one node per piece, whatever the number of
// lines; no two neighbouring pieces are both under a quarter full, so there are at most 8
// per 4096 characters, however the text was edited. Chosen over a piece table with a per-line index
// (8 bytes a line: 400 MB for 50 M line feeds) and over one gap buffer (an edit far from the last
// one moves the text between them). Measured (bench_buffer, 200 MB of 80-column ASCII lines):
// loaded block by block in 1.04 bytes a character, at peak and once loaded (2.03 as UTF-16); an
// edit anywhere 0.2 to 0.7 us; LineOf and LineStart at random 1.3 to 2.1 us, as with UTF-16 pieces
// (cache misses; piece sizes of 1K/4K/8K/16K/64K gave 1.8/1.8/2.7/4.7/15 us, and loads of
// 0.41/0.14/0.15/0.18/0.42 s); Cut of all of it under 0.02 ms, and Paste of its own nodes
// as quick; Paste of a slice still held elsewhere 2 to 9 ms (its 50,000 nodes copied).
class TextBuffer {
public:
    TextBuffer();
    // Takes the text and builds its index; as SetText.
    explicit TextBuffer(QString text);
    // As above, with pieces of at most pieceSize characters (small ones exercise the tree).
    TextBuffer(QString text, qsizetype pieceSize);
    ~TextBuffer();
    TextBuffer(TextBuffer&&) noexcept;
    TextBuffer& operator=(TextBuffer&&) noexcept;

    // The most characters one stored piece holds.
    qsizetype PieceSize() const { return pieceSize; }

    qsizetype Length() const;
    bool IsEmpty() const { return Length() == 0; }
    // The number of '\n' plus one.
    qsizetype LineCount() const;
    // The offset of the line's first character; 0 <= line < LineCount().
    qsizetype LineStart(qsizetype line) const;
    // The line's length without its '\n'; 0 <= line < LineCount().
    qsizetype LineLength(qsizetype line) const;
    // The line that holds offset; 0 <= offset <= Length(), and Length() is on the last line.
    qsizetype LineOf(qsizetype offset) const;
    // The start of the line that holds offset, and its end before its '\n'.
    std::pair<qsizetype, qsizetype> LineRange(qsizetype offset) const;
    // The line that holds offset, with its start and end as LineRange: one descent of the tree
    // where the line lies within the piece that holds offset (what placing a caret asks).
    struct LineSpan {
        qsizetype Line = 0;
        qsizetype Start = 0;
        qsizetype End = 0;
    };
    LineSpan LineAround(qsizetype offset) const;
    // 0 <= offset < Length().
    QChar At(qsizetype offset) const;
    // A copy of the range, which lies within the text; the whole of a text handed in by the
    // constructor, SetText or Insert and kept as UTF-16 comes back shared, without copying.
    QString Text(qsizetype position, qsizetype length) const;
    QString Text() const { return Text(0, Length()); }
    // The range as UTF-16, for a short range (a row, a search window, a block to save): a view
    // into the piece where one UTF-16 piece holds it, else widened into scratch, whose room is
    // kept for the next call. Valid until the next edit or the next use of scratch.
    QStringView View(qsizetype position, qsizetype length, QString& scratch) const;
    // Calls visit(PieceView) for each stored piece of the range, in order, without copying;
    // the views are valid until the next edit. A visitor that takes only a QStringView gets
    // Latin-1 pieces widened, each view valid only during its call.
    template <typename Visit>
    void ForEachPiece(qsizetype position, qsizetype length, Visit&& visit) const {
        TextPieces::ForEach(visit, [&](TextPieces::Visitor visitor, void* context) {
            VisitPieces(position, length, visitor, context);
        });
    }

    // Positions and ranges outside the text are clipped to it.
    void Insert(qsizetype position, QStringView inserted);
    void Insert(qsizetype position, QLatin1StringView inserted);
    // As above; a long text is kept shared rather than copied.
    void Insert(qsizetype position, const QString& inserted);
    // As above, for a string given to the buffer: narrowed where it is Latin-1 and no one else
    // holds it, as SetText.
    void Insert(qsizetype position, QString&& inserted);
    // The range lies within the text.
    void Remove(qsizetype position, qsizetype length);
    // Adds text at the end: lets a loader fill the buffer block by block as it decodes, so
    // that memory peaks at the text plus one block, never the bytes and the text at once.
    void Append(QStringView appended) { Insert(Length(), appended); }
    void Append(QLatin1StringView appended) { Insert(Length(), appended); }
    // As above; a long block is kept shared rather than copied.
    void Append(const QString& appended) { Insert(Length(), appended); }
    // As above, for a block given to the buffer (a decoder's output, say): narrowed where it
    // is Latin-1 and no one else holds it.
    void Append(QString&& appended) { Insert(Length(), std::move(appended)); }
    // Adds Latin-1 text, one byte a character, as a decoder that knows its block is Latin-1
    // hands it; a long block is kept shared rather than copied.
    void Append(const QByteArray& latin1);
    // Replaces everything. A string that others hold too is sliced, not copied; one that is
    // the buffer's alone is narrowed where it is Latin-1, and the memory of what it narrows is
    // given back as it goes, so that a large text is never held twice.
    void SetText(QString replacement);
    // SetText that hands back the text it replaces, shared rather than copied where it can.
    QString SwapText(QString replacement);

    // Takes the range out and hands back its nodes, with their pieces and line counts: what
    // an undo keeps of a removal. O(log n), whatever the range's length.
    TextSlice Cut(qsizetype position, qsizetype length);
    // The range's pieces, shared, leaving the text as it is. O(log n + the pieces).
    TextSlice Slice(qsizetype position, qsizetype length) const;
    // Puts a copy of a slice's nodes in at position, sharing their pieces and counting nothing
    // again. O(log n + its pieces).
    void Paste(qsizetype position, const TextSlice& slice);
    // As above, but takes the nodes themselves where no one else holds the slice and it came
    // from a buffer of the same piece size, leaving it empty: O(log n). Otherwise copies, and
    // leaves the slice as it was.
    void Paste(qsizetype position, TextSlice&& slice);

    // The first rule of the tree that does not hold, or an empty text: each node's sums of
    // length and line breaks, pieces of 1 to PieceSize() characters inside their storage,
    // priorities in heap order, and no two neighbouring pieces under a quarter of PieceSize().
    // Visits every node: for tests, never on an edit's path.
    QString StructureFault() const;

private:
    friend class TextSlice;
    struct Piece;
    struct Node;
    struct SliceNodes;
    class TreeBuilder;
    using Tree = std::unique_ptr<Node>;
    void VisitPieces(qsizetype position, qsizetype length, TextPieces::Visitor visitor,
                     void* context) const;
    // The line's start and its end before its '\n'; 0 <= line < LineCount().
    std::pair<qsizetype, qsizetype> LineBounds(qsizetype line) const;
    Tree MakeNode(Piece piece);
    static Tree MakeNode(Piece piece, quint32& seed);
    static Tree Copy(const Node* tree);
    Tree CopyCutToSize(const Node* tree);
    TextSlice Frozen(Tree tree) const;
    Tree Build(QStringView text, const QString* owner, QString* consumed);
    Tree BuildLatin1(const QByteArray& storage);
    std::pair<Tree, Tree> Split(Tree tree, qsizetype offset);
    static Tree Merge(Tree left, Tree right);
    Tree JoinSmoothly(Tree left, Tree right);
    Tree BuildEven(PieceView text);
    bool InsertInPlace(Node* node, qsizetype offset, PieceView inserted);
    bool RemoveInPlace(Node* node, qsizetype offset, qsizetype length, qsizetype smallest);
    void Splice(qsizetype position, qsizetype length, Tree inserted);
    void InsertPieces(qsizetype position, PieceView inserted, const QString* owner,
                      QString* consumed);

    Tree root;
    qsizetype pieceSize;
    quint32 seed = 0x9E3779B9u;
};

// A run of text as a tree of immutable pieces, each with its line count: what Cut takes out
// and Paste puts back, so that removing and restoring a large range moves nodes and copies and
// counts nothing. Copies share the nodes, which no one changes while they are shared, and a
// buffer's edit copies a shared piece's storage before it writes (implicit sharing, counted
// atomically): a copy may be read on another thread meanwhile. Only a slice no one else holds
// gives its nodes to a buffer.
class TextSlice {
public:
    TextSlice() = default;
    // The text, copied into pieces of its own.
    explicit TextSlice(QStringView text);

    qsizetype Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    // The number of '\n' in it.
    qsizetype LineBreaks() const { return breaks; }
    QString Text() const;
    // As TextBuffer::ForEachPiece, over the whole slice.
    template <typename Visit> void ForEachPiece(Visit&& visit) const {
        TextPieces::ForEach(visit, [&](TextPieces::Visitor visitor, void* context) {
            VisitPieces(visitor, context);
        });
    }

private:
    friend class TextBuffer;
    void VisitPieces(TextPieces::Visitor visitor, void* context) const;

    std::shared_ptr<TextBuffer::SliceNodes> nodes;
    qsizetype length = 0;
    qsizetype breaks = 0;
};
