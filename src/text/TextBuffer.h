#pragma once

#include <QString>
#include <QStringView>

#include <memory>

// The text of a document with an index of its line breaks. Positions are UTF-16 code-unit
// offsets; a line break is one '\n' (a '\r' is an ordinary character of its line).
//
// The text is kept in pieces of at most 4096 characters, each a slice of a string that may be
// shared (a loaded or replaced text is sliced in place, not copied), in a balanced tree (a
// treap) whose nodes know the length and the '\n' count of their subtree. Offset to line and
// line to offset descend the tree and scan one piece: O(log n). An edit changes one piece in
// place, or splits and joins the tree around its own pieces: O(log n + its own length). Memory
// is the text at 2 bytes per character plus one node per piece, whatever the number of lines;
// no two neighbouring pieces are both under a quarter full, so there are at most 8 per 4096
// characters, however the text was edited.
// Chosen over a piece table with a per-line index (8 bytes a line: 400 MB for 50 M line feeds)
// and over one gap buffer (an edit far from the last one moves the text between them).
// Measured (bench_buffer, 200 MB of 80-column lines): load decoded block by block 0.14 s
// against 0.47 s for read + decode alone, peak and held 2.03 bytes a character; insert and
// remove a character 0.15 to 0.7 us anywhere, 0.2 us inside a 10 MB line; LineOf and LineStart
// at random 1.9 us (cache misses; piece sizes of 1K/4K/8K/16K/64K gave 1.8/1.8/2.7/4.7/15 us,
// and loads of 0.41/0.14/0.15/0.18/0.42 s).
class TextBuffer {
public:
    TextBuffer();
    // Takes the text without copying it and builds its index.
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
    // 0 <= offset < Length().
    QChar At(qsizetype offset) const;
    // A copy of the range, which lies within the text; the whole of a text handed in by the
    // constructor, SetText or Insert comes back shared, without copying.
    QString Text(qsizetype position, qsizetype length) const;
    QString Text() const { return Text(0, Length()); }
    // Calls visit(QStringView) for each stored piece of the range, in order, without copying.
    // The views are valid until the next edit.
    template <typename Visit>
    void ForEachPiece(qsizetype position, qsizetype length, Visit&& visit) const {
        VisitPieces(
            position, length,
            [](void* context, QStringView piece) {
                (*static_cast<decltype(&visit)>(context))(piece);
            },
            &visit);
    }

    // Positions and ranges outside the text are clipped to it.
    void Insert(qsizetype position, QStringView inserted);
    // As above; a long text is kept shared rather than copied.
    void Insert(qsizetype position, const QString& inserted);
    // The range lies within the text.
    void Remove(qsizetype position, qsizetype length);
    // Adds text at the end: lets a loader fill the buffer block by block as it decodes, so
    // that memory peaks at the text plus one block, never the bytes and the text at once.
    void Append(QStringView appended) { Insert(Length(), appended); }
    // As above; a long block is kept shared rather than copied (a decoder's output block, say).
    void Append(const QString& appended) { Insert(Length(), appended); }
    // Replaces everything, taking the text without copying it.
    void SetText(QString replacement);
    // SetText that hands back the text it replaces, shared rather than copied where it can.
    QString SwapText(QString replacement);

    // The first rule of the tree that does not hold, or an empty text: each node's sums of
    // length and line breaks, pieces of 1 to PieceSize() characters inside their storage,
    // priorities in heap order, and no two neighbouring pieces under a quarter of PieceSize().
    // Visits every node: for tests, never on an edit's path.
    QString StructureFault() const;

private:
    struct Node;
    using Tree = std::unique_ptr<Node>;
    using PieceVisitor = void (*)(void* context, QStringView piece);
    void VisitPieces(qsizetype position, qsizetype length, PieceVisitor visitor,
                     void* context) const;
    Tree MakeNode(QString storage, qsizetype begin, qsizetype size);
    Tree Build(const QString& storage, qsizetype begin, qsizetype size);
    Tree BuildOwned(QStringView text);
    std::pair<Tree, Tree> Split(Tree tree, qsizetype offset);
    static Tree Merge(Tree left, Tree right);
    Tree JoinSmoothly(Tree left, Tree right);
    Tree BuildEven(QString text);
    bool InsertInPlace(Node* node, qsizetype offset, QStringView inserted);
    bool RemoveInPlace(Node* node, qsizetype offset, qsizetype length, qsizetype smallest);
    void Splice(qsizetype position, qsizetype length, Tree inserted);

    Tree root;
    qsizetype pieceSize;
    quint32 seed = 0x9E3779B9u;
};
