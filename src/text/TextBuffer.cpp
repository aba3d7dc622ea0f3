#include "text/TextBuffer.h"

#include "text/HugePages.h"
#include "text/LineBreaks.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr qsizetype DefaultPieceSize = 4096;
// Text is narrowed a chunk of pieces at a time: small enough to stay in the cache, large
// enough that a loaded text is one allocation a megabyte, not one a piece.
constexpr qsizetype PiecesPerChunk = 256;

// A string whose storage is much larger than its text (a decoder's output, sized for the
// worst case) would hold that slack for as long as one piece slices it.
template <typename String> bool HasSlack(const String& text) {
    return text.capacity() > text.size() + text.size() / 4;
}

template <typename String> String WithoutSlack(String text) {
    if (HasSlack(text))
        text.squeeze();
    return text;
}

// A range outside the text is clipped to it rather than trusted.
void Clip(qsizetype& position, qsizetype& length, qsizetype textLength) {
    position = std::clamp<qsizetype>(position, 0, textLength);
    length = std::clamp<qsizetype>(length, 0, textLength - position);
}

// Writes the text's leading Latin-1 characters one byte each from `to`; returns how many.
qsizetype NarrowLeadingLatin1(QStringView text, char* to) {
    const char16_t* from = text.utf16();
    const char16_t* end = from + text.size();
    const char16_t* at = from;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xFF00));
    for (; end - at >= 16; at += 16, to += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
        const __m128i wide = _mm_and_si128(_mm_or_si128(first, second), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) != 0xFFFF)
            break; // the characters one by one find where
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(first, second));
    }
#endif
    for (; at != end && *at < 0x100; ++at)
        *to++ = char(*at);
    return at - from;
}

qsizetype LeadingLatin1(QStringView text) {
    const char16_t* from = text.utf16();
    const char16_t* end = from + text.size();
    const char16_t* at = from;
#ifdef __SSE2__
    const __m128i high = _mm_set1_epi16(short(0xFF00));
    for (; end - at >= 16; at += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
        const __m128i wide = _mm_and_si128(_mm_or_si128(first, second), high);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(wide, _mm_setzero_si128())) != 0xFFFF)
            break;
    }
#endif
    while (at != end && *at < 0x100)
        ++at;
    return at - from;
}

bool IsLatin1(PieceView text) {
    return text.IsLatin1() || LeadingLatin1(text.Utf16()) == text.size();
}

// Only for texts that are all Latin-1.
QByteArray NarrowJoined(std::span<const PieceView> texts) {
    qsizetype size = 0;
    for (const PieceView& text : texts)
        size += text.size();
    QByteArray bytes(size, Qt::Uninitialized);
    char* to = bytes.data();
    for (const PieceView& text : texts)
        to = text.IsLatin1() ? std::copy_n(text.Latin1().data(), text.size(), to)
                             : to + NarrowLeadingLatin1(text.Utf16(), to);
    return bytes;
}

QString WideJoined(std::span<const PieceView> texts) {
    qsizetype size = 0;
    for (const PieceView& text : texts)
        size += text.size();
    QString chars(size, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(chars.data());
    for (const PieceView& text : texts)
        to = text.WidenInto(to);
    return chars;
}

QByteArray NarrowJoined(std::initializer_list<PieceView> texts) {
    return NarrowJoined(std::span(texts.begin(), texts.size()));
}

QString WideJoined(std::initializer_list<PieceView> texts) {
    return WideJoined(std::span(texts.begin(), texts.size()));
}

qsizetype CountLineBreaks(PieceView text) {
    return text.Visit([](auto chars) { return ::CountLineBreaks(chars); });
}
} // namespace

char16_t* PieceView::WidenInto(char16_t* to) const {
    if (!latin1)
        return std::copy_n(Utf16().utf16(), length, to);
    const uchar* at = static_cast<const uchar*>(chars);
    const uchar* end = at + length;
#ifdef __SSE2__
    for (; end - at >= 16; at += 16, to += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    return std::copy(at, end, to);
}

qsizetype PieceView::NarrowInto(char* to) const {
    if (latin1) {
        std::copy_n(static_cast<const char*>(chars), length, to);
        return length;
    }
    return NarrowLeadingLatin1(Utf16(), to);
}

// One piece: storage[begin, begin + size) of a byte string (Latin-1) or a UTF-16 one, which
// other pieces may slice too.
struct TextBuffer::Piece {
    QByteArray narrow;
    QString wide;
    qsizetype begin = 0;
    qsizetype size = 0;
    qsizetype breaks = 0;
    bool latin1 = true;

    static Piece Latin1(QByteArray storage, qsizetype begin, qsizetype size) {
        Piece piece{std::move(storage), {}, begin, size, 0, true};
        piece.breaks = CountLineBreaks(piece.View());
        return piece;
    }
    static Piece Utf16(QString storage, qsizetype begin, qsizetype size) {
        Piece piece{{}, std::move(storage), begin, size, 0, false};
        piece.breaks = CountLineBreaks(piece.View());
        return piece;
    }
    // A piece of its own holding text, narrow where it can be.
    static Piece Of(PieceView text) {
        return IsLatin1(text) ? Latin1(NarrowJoined({text}), 0, text.size())
                              : Utf16(WideJoined({text}), 0, text.size());
    }
    // The part [from, from + count) of this piece, sharing its storage, or narrowed where it
    // holds no wider character.
    Piece Part(qsizetype from, qsizetype count) const {
        Piece part =
            latin1 ? Latin1(narrow, begin + from, count) : Utf16(wide, begin + from, count);
        part.NarrowIfLatin1();
        return part;
    }
    // Keeps a UTF-16 piece to what needs it: one that lost its last wider character, or a
    // part cut from one, becomes one byte a character.
    void NarrowIfLatin1() {
        if (!latin1 && LeadingLatin1(View().Utf16()) == size)
            SetLatin1(NarrowJoined({View()}));
    }

    PieceView View() const {
        return latin1 ? PieceView(QLatin1StringView(narrow.constData() + begin, size))
                      : PieceView(QStringView(wide).mid(begin, size));
    }
    qsizetype StorageSize() const { return latin1 ? narrow.size() : wide.size(); }
    // Only a piece that is its whole storage edits it in place; QString and QByteArray copy
    // it first if it is shared with anyone else.
    bool OwnsStorage() const { return begin == 0 && size == StorageSize(); }
    void SetLatin1(QByteArray storage) {
        narrow = std::move(storage);
        wide = QString();
        latin1 = true;
        begin = 0;
    }
    void SetUtf16(QString storage) {
        wide = std::move(storage);
        narrow = QByteArray();
        latin1 = false;
        begin = 0;
    }
};

struct TextBuffer::Node : Piece {
    quint32 priority = 0;
    Tree left;
    Tree right;
    qsizetype totalSize = 0;
    qsizetype totalBreaks = 0;

    void Update() {
        totalSize = size + SizeOf(left) + SizeOf(right);
        totalBreaks = breaks + BreaksOf(left) + BreaksOf(right);
    }
    static qsizetype SizeOf(const Tree& tree) { return tree ? tree->totalSize : 0; }
    static qsizetype BreaksOf(const Tree& tree) { return tree ? tree->totalBreaks : 0; }
};

// What a slice holds: the nodes cut or copied out of a buffer of that piece size.
struct TextBuffer::SliceNodes {
    Tree root;
    qsizetype pieceSize = 0;
};

// Builds a treap from nodes given in order in time linear in their number: a node goes onto
// the right spine below the last node of higher priority, taking the spine beneath as its left.
class TextBuffer::TreeBuilder {
public:
    void Add(Tree node) {
        while (!spine.empty() && spine.back()->priority < node->priority) {
            spine.back()->Update();
            spine.pop_back();
        }
        Tree& below = spine.empty() ? root : spine.back()->right;
        node->left = std::move(below);
        spine.push_back(node.get());
        below = std::move(node);
    }
    Tree Finish() {
        for (auto node = spine.rbegin(); node != spine.rend(); ++node)
            (*node)->Update();
        spine.clear();
        return std::move(root);
    }

private:
    Tree root;
    std::vector<Node*> spine;
};

namespace {
// Where a descent stopped: the node whose piece holds what it looked for (null past the end),
// and the characters and line breaks of the pieces before that one.
template <typename Node> struct Place {
    const Node* node = nullptr;
    qsizetype offset = 0;
    qsizetype breaks = 0;
};

using Pending = QVarLengthArray<const void*, 64>;

// The one descent of the tree: to the piece holding character `target`, or with byBreaks line
// break `target`, both counted from 0. `after`, when given, collects the nodes the descent
// passes on its left, whose pieces follow the one found, the nearest last.
template <typename Node>
Place<Node> Locate(const Node* node, qsizetype target, bool byBreaks, Pending* after = nullptr) {
    Place<Node> place;
    while (node) {
        const qsizetype leftSize = Node::SizeOf(node->left);
        const qsizetype leftBreaks = Node::BreaksOf(node->left);
        const qsizetype left = byBreaks ? leftBreaks : leftSize;
        if (target < left) {
            if (after)
                after->append(node);
            node = node->left.get();
            continue;
        }
        target -= left;
        place.offset += leftSize;
        place.breaks += leftBreaks;
        const qsizetype own = byBreaks ? node->breaks : node->size;
        if (target < own) {
            place.node = node;
            return place;
        }
        target -= own;
        place.offset += node->size;
        place.breaks += node->breaks;
        node = node->right.get();
    }
    return place;
}

// Calls visit(node, from, count) for the part of each piece in [from, to) of the tree, in order.
template <typename Node, typename Visit>
void VisitRange(const Node* root, qsizetype from, qsizetype to, Visit& visit) {
    Pending after;
    const Place<Node> place = Locate(root, from, false, &after);
    qsizetype at = place.offset;
    qsizetype pieceFrom = from - place.offset;
    for (const Node* node = place.node; node && at < to;) {
        const qsizetype pieceTo = std::min(node->size, to - at);
        if (pieceFrom < pieceTo)
            visit(*node, pieceFrom, pieceTo - pieceFrom);
        at += node->size;
        pieceFrom = 0;
        if (node->right) {
            for (node = node->right.get(); node->left; node = node->left.get())
                after.append(node);
        } else if (!after.isEmpty()) {
            node = static_cast<const Node*>(after.back());
            after.removeLast();
        } else {
            node = nullptr;
        }
    }
}

// The last piece of a tree and the one before it; either may be null.
template <typename Node> std::pair<const Node*, const Node*> LastTwo(const Node* node) {
    const Node* before = nullptr;
    while (node && node->right) {
        before = node;
        node = node->right.get();
    }
    if (node && node->left) {
        before = node->left.get();
        while (before->right)
            before = before->right.get();
    }
    return {node, before};
}

// The first piece of a tree and the one after it; either may be null.
template <typename Node> std::pair<const Node*, const Node*> FirstTwo(const Node* node) {
    const Node* after = nullptr;
    while (node && node->left) {
        after = node;
        node = node->left.get();
    }
    if (node && node->right) {
        after = node->right.get();
        while (after->left)
            after = after->left.get();
    }
    return {node, after};
}

// Checks the subtree in order; previousSize is the size of the piece before it, or 0.
template <typename Node>
QString FaultIn(const Node* node, qsizetype pieceSize, qsizetype& offset, qsizetype& previousSize) {
    if (!node)
        return {};
    if (QString fault = FaultIn(node->left.get(), pieceSize, offset, previousSize);
        !fault.isEmpty())
        return fault;
    const QString piece = QStringLiteral("the piece at %1 ").arg(offset);
    if (node->size < 1 || node->size > pieceSize)
        return piece + QStringLiteral("holds %1 characters").arg(node->size);
    if (node->begin < 0 || node->begin + node->size > node->StorageSize())
        return piece + QStringLiteral("lies outside its storage");
    if (node->breaks != CountLineBreaks(node->View()))
        return piece + QStringLiteral("counts %1 line breaks").arg(node->breaks);
    if (node->totalSize != node->size + Node::SizeOf(node->left) + Node::SizeOf(node->right))
        return piece + QStringLiteral("sums its subtree's length wrong");
    if (node->totalBreaks !=
        node->breaks + Node::BreaksOf(node->left) + Node::BreaksOf(node->right))
        return piece + QStringLiteral("sums its subtree's line breaks wrong");
    for (const Node* child : {node->left.get(), node->right.get()})
        if (child && child->priority > node->priority)
            return piece + QStringLiteral("has a child of higher priority");
    const qsizetype small = pieceSize / 4;
    if (previousSize > 0 && previousSize < small && node->size < small)
        return piece + QStringLiteral("holds %1 characters, the one before it %2")
                           .arg(node->size)
                           .arg(previousSize);
    previousSize = node->size;
    offset += node->size;
    return FaultIn(node->right.get(), pieceSize, offset, previousSize);
}

// Calls visit(node) for each node of a tree, in order.
template <typename Node, typename Visit> void ForEachNode(const Node* node, Visit& visit) {
    while (node) {
        ForEachNode(node->left.get(), visit);
        visit(*node);
        node = node->right.get();
    }
}

template <typename Node> Node* First(Node* node) {
    while (node->left)
        node = node->left.get();
    return node;
}

template <typename Node> Node* Last(Node* node) {
    while (node->right)
        node = node->right.get();
    return node;
}
} // namespace

TextBuffer::TextBuffer() : pieceSize(DefaultPieceSize) {}

TextBuffer::TextBuffer(QString text) : TextBuffer(std::move(text), DefaultPieceSize) {}

TextBuffer::TextBuffer(QString text, qsizetype size) : pieceSize(std::max<qsizetype>(size, 2)) {
    SetText(std::move(text));
}

TextBuffer::~TextBuffer() = default;
TextBuffer::TextBuffer(TextBuffer&&) noexcept = default;
TextBuffer& TextBuffer::operator=(TextBuffer&&) noexcept = default;

qsizetype TextBuffer::Length() const {
    return Node::SizeOf(root);
}

qsizetype TextBuffer::LineCount() const {
    return Node::BreaksOf(root) + 1;
}

TextBuffer::Tree TextBuffer::MakeNode(Piece piece) {
    return MakeNode(std::move(piece), seed);
}

TextBuffer::Tree TextBuffer::MakeNode(Piece piece, quint32& seed) {
    Tree node = std::make_unique<Node>();
    static_cast<Piece&>(*node) = std::move(piece);
    // xorshift: a treap needs its priorities random, not secret
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    node->priority = seed;
    node->Update();
    return node;
}

// Pieces of text, narrowed a chunk at a time. A chunk that is all Latin-1 becomes one byte
// string its pieces slice; in one that is not, each piece is stored on its own, narrow where
// it can be, except that a chunk with no Latin-1 piece at all slices the owner's string where
// there is one. The pages of a consumed string, the owner's given to the buffer alone, are
// given back as its chunks are copied. An owner's string not given is only sliced: narrowing
// a string that its caller keeps (an undo record's text, the clipboard's) would add a copy.
TextBuffer::Tree TextBuffer::Build(QStringView text, const QString* owner, QString* consumed) {
    TreeBuilder tree;
    const qsizetype origin = owner ? text.utf16() - QStringView(*owner).utf16() : 0;
    if (owner && !consumed) {
        for (qsizetype at = 0; at < text.size(); at += pieceSize)
            tree.Add(
                MakeNode(Piece::Utf16(*owner, origin + at, std::min(pieceSize, text.size() - at))));
        return tree.Finish();
    }
    const qsizetype chunkSize = pieceSize * PiecesPerChunk;
    qsizetype unshared = 0; // where in the text what no piece slices began
    for (qsizetype at = 0; at < text.size(); at += chunkSize) {
        const QStringView chunk = text.mid(at, std::min(chunkSize, text.size() - at));
        QByteArray bytes(chunk.size(), Qt::Uninitialized);
        const qsizetype latin1 = NarrowLeadingLatin1(chunk, bytes.data());
        bool shared = false;
        if (latin1 == chunk.size()) {
            for (qsizetype from = 0; from < chunk.size(); from += pieceSize)
                tree.Add(
                    MakeNode(Piece::Latin1(bytes, from, std::min(pieceSize, chunk.size() - from))));
        } else {
            QVarLengthArray<bool, PiecesPerChunk> narrow;
            for (qsizetype from = 0; from < chunk.size(); from += pieceSize) {
                const qsizetype size = std::min(pieceSize, chunk.size() - from);
                narrow.append(from + size <= latin1 ||
                              LeadingLatin1(chunk.mid(from, size)) == size);
            }
            shared = owner && !narrow.contains(true);
            for (qsizetype from = 0, index = 0; from < chunk.size(); from += pieceSize, ++index) {
                const qsizetype size = std::min(pieceSize, chunk.size() - from);
                const QStringView part = chunk.mid(from, size);
                if (shared)
                    tree.Add(MakeNode(Piece::Utf16(*owner, origin + at + from, size)));
                else if (narrow.at(index))
                    tree.Add(MakeNode(Piece::Latin1(NarrowJoined({part}), 0, size)));
                else
                    tree.Add(MakeNode(Piece::Utf16(part.toString(), 0, size)));
            }
        }
        if (shared)
            unshared = at + chunk.size();
        else if (consumed)
            GiveBackPages(*consumed, origin + unshared, origin + at + chunk.size());
    }
    return tree.Finish();
}

TextBuffer::Tree TextBuffer::BuildLatin1(const QByteArray& storage) {
    TreeBuilder tree;
    for (qsizetype at = 0; at < storage.size(); at += pieceSize)
        tree.Add(MakeNode(Piece::Latin1(storage, at, std::min(pieceSize, storage.size() - at))));
    return tree.Finish();
}

std::pair<TextBuffer::Tree, TextBuffer::Tree> TextBuffer::Split(Tree tree, qsizetype offset) {
    if (!tree)
        return {};
    const qsizetype leftSize = Node::SizeOf(tree->left);
    if (offset <= leftSize) {
        auto [before, after] = Split(std::move(tree->left), offset);
        tree->left = std::move(after);
        tree->Update();
        return {std::move(before), std::move(tree)};
    }
    if (offset >= leftSize + tree->size) {
        auto [before, after] = Split(std::move(tree->right), offset - leftSize - tree->size);
        tree->right = std::move(before);
        tree->Update();
        return {std::move(tree), std::move(after)};
    }
    const qsizetype cut = offset - leftSize;
    Tree tail = MakeNode(tree->Part(cut, tree->size - cut));
    // In the cut piece's place, below the same ancestors: a priority of its own could be higher.
    tail->priority = tree->priority;
    tree->size = cut;
    tree->breaks -= tail->breaks;
    tree->NarrowIfLatin1();
    Tree right = std::move(tree->right);
    tree->Update();
    return {std::move(tree), Merge(std::move(tail), std::move(right))};
}

TextBuffer::Tree TextBuffer::Merge(Tree left, Tree right) {
    if (!left)
        return right;
    if (!right)
        return left;
    if (left->priority > right->priority) {
        left->right = Merge(std::move(left->right), std::move(right));
        left->Update();
        return left;
    }
    right->left = Merge(std::move(left), std::move(right->left));
    right->Update();
    return right;
}

// Joins two trees so that no two neighbouring pieces are both under a quarter of a piece: where
// a small piece meets the other tree, it is packed anew with the pieces about the seam (each
// side's last two were neighbours before a cut, and both may be small now). So edits in one
// place leave no trail of tiny pieces, and a join copies at most four pieces.
TextBuffer::Tree TextBuffer::JoinSmoothly(Tree left, Tree right) {
    const qsizetype small = pieceSize / 4;
    const auto [last, beforeLast] = LastTwo(left.get());
    const auto [first, afterFirst] = FirstTwo(right.get());
    const bool lastSmall = last && last->size < small;
    const bool firstSmall = first && first->size < small;
    const Node* const packed[] = {lastSmall ? beforeLast : nullptr, last, first,
                                  firstSmall ? afterFirst : nullptr};
    qsizetype fromLeft = 0;
    qsizetype fromRight = 0;
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if (packed[i]) {
            (i < 2 ? fromLeft : fromRight) += packed[i]->size;
            ++count;
        }
    }
    if ((!lastSmall && !firstSmall) || count < 2)
        return Merge(std::move(left), std::move(right));
    // Sized before the move: the order in which arguments are evaluated is unspecified.
    const qsizetype headSize = Node::SizeOf(left) - fromLeft;
    auto [head, leftPart] = Split(std::move(left), headSize);
    auto [rightPart, tail] = Split(std::move(right), fromRight);
    std::vector<PieceView> views;
    auto gather = [&](const Node& node, qsizetype from, qsizetype length) {
        views.push_back(node.View().mid(from, length));
    };
    VisitRange(leftPart.get(), 0, fromLeft, gather);
    VisitRange(rightPart.get(), 0, fromRight, gather);
    if (std::all_of(views.begin(), views.end(), [](PieceView view) { return IsLatin1(view); })) {
        const QByteArray joined = NarrowJoined(views);
        return Merge(Merge(std::move(head), BuildEven(QLatin1StringView(joined))), std::move(tail));
    }
    const QString joined = WideJoined(views);
    return Merge(Merge(std::move(head), BuildEven(QStringView(joined))), std::move(tail));
}

// Pieces of nearly equal size, each of its own storage, so that where there are two or more
// each holds over half a piece.
TextBuffer::Tree TextBuffer::BuildEven(PieceView text) {
    const qsizetype size = text.size();
    const qsizetype count = (size + pieceSize - 1) / pieceSize;
    Tree tree;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype begin = size * i / count;
        const qsizetype end = size * (i + 1) / count;
        tree = Merge(std::move(tree), MakeNode(Piece::Of(text.mid(begin, end - begin))));
    }
    return tree;
}

bool TextBuffer::InsertInPlace(Node* node, qsizetype offset, PieceView inserted) {
    if (!node)
        return false;
    const qsizetype leftSize = Node::SizeOf(node->left);
    bool done = false;
    if (offset < leftSize) {
        done = InsertInPlace(node->left.get(), offset, inserted);
    } else if (offset <= leftSize + node->size) {
        if (node->size + inserted.size() > pieceSize)
            return false;
        const qsizetype at = offset - leftSize;
        // Counted and copied first: the text inserted may be a view of the storage about to
        // change.
        const qsizetype breaks = CountLineBreaks(inserted);
        const PieceView piece = node->View();
        const PieceView before = piece.mid(0, at);
        const PieceView after = piece.mid(at, piece.size() - at);
        const bool narrow = IsLatin1(inserted) && IsLatin1(piece);
        if (node->OwnsStorage() && narrow == node->latin1) {
            if (narrow)
                node->narrow.insert(at, NarrowJoined({inserted}));
            else
                node->wide.insert(at, WideJoined({inserted}));
        } else if (narrow) {
            node->SetLatin1(NarrowJoined({before, inserted, after}));
        } else {
            node->SetUtf16(WideJoined({before, inserted, after})); // wider where it gains one
        }
        node->size += inserted.size();
        node->breaks += breaks;
        done = true;
    } else {
        done = InsertInPlace(node->right.get(), offset - leftSize - node->size, inserted);
    }
    if (done)
        node->Update();
    return done;
}

bool TextBuffer::RemoveInPlace(Node* node, qsizetype offset, qsizetype length, qsizetype smallest) {
    if (!node)
        return false;
    const qsizetype leftSize = Node::SizeOf(node->left);
    bool done = false;
    if (offset + length <= leftSize) {
        done = RemoveInPlace(node->left.get(), offset, length, smallest);
    } else if (offset >= leftSize && offset + length <= leftSize + node->size) {
        if (length == node->size)
            return false; // the node itself goes
        if (node->size - length < smallest)
            return false; // a small piece may not stay beside another: the splice packs it
        const qsizetype at = offset - leftSize;
        const PieceView piece = node->View();
        const PieceView removed = piece.mid(at, length);
        node->breaks -= CountLineBreaks(removed);
        const PieceView before = piece.mid(0, at);
        const PieceView after = piece.mid(at + length, piece.size() - at - length);
        if (!IsLatin1(removed) && IsLatin1(before) && IsLatin1(after)) {
            node->SetLatin1(NarrowJoined({before, after})); // its last wide character went
        } else if (node->OwnsStorage()) {
            if (node->latin1)
                node->narrow.remove(at, length);
            else
                node->wide.remove(at, length);
        } else if (at == 0) {
            node->begin += length;
        } else if (at + length < node->size) {
            if (IsLatin1(before) && IsLatin1(after))
                node->SetLatin1(NarrowJoined({before, after}));
            else
                node->SetUtf16(WideJoined({before, after}));
        }
        node->size -= length;
        done = true;
    } else if (offset >= leftSize + node->size) {
        done = RemoveInPlace(node->right.get(), offset - leftSize - node->size, length, smallest);
    }
    if (done)
        node->Update();
    return done;
}

void TextBuffer::Splice(qsizetype position, qsizetype length, Tree inserted) {
    auto [head, rest] = Split(std::move(root), position);
    auto [removed, tail] = Split(std::move(rest), length);
    removed.reset();
    root = JoinSmoothly(JoinSmoothly(std::move(head), std::move(inserted)), std::move(tail));
}

void TextBuffer::InsertPieces(qsizetype position, PieceView inserted, const QString* owner,
                              QString* consumed) {
    position = std::clamp<qsizetype>(position, 0, Length());
    if (inserted.isEmpty())
        return;
    if (inserted.size() <= pieceSize && InsertInPlace(root.get(), position, inserted))
        return;
    if (!inserted.IsLatin1()) {
        Splice(position, 0, Build(inserted.Utf16(), owner, consumed));
        return;
    }
    TreeBuilder tree;
    const qsizetype chunkSize = pieceSize * PiecesPerChunk;
    for (qsizetype at = 0; at < inserted.size(); at += chunkSize) {
        const QByteArray chunk = NarrowJoined({inserted.mid(at, chunkSize)});
        for (qsizetype from = 0; from < chunk.size(); from += pieceSize)
            tree.Add(
                MakeNode(Piece::Latin1(chunk, from, std::min(pieceSize, chunk.size() - from))));
    }
    Splice(position, 0, tree.Finish());
}

void TextBuffer::Insert(qsizetype position, QStringView inserted) {
    InsertPieces(position, inserted, nullptr, nullptr);
}

void TextBuffer::Insert(qsizetype position, QLatin1StringView inserted) {
    InsertPieces(position, inserted, nullptr, nullptr);
}

void TextBuffer::Insert(qsizetype position, const QString& inserted) {
    InsertPieces(position, QStringView(inserted), HasSlack(inserted) ? nullptr : &inserted,
                 nullptr);
}

void TextBuffer::Insert(qsizetype position, QString&& inserted) {
    QString text = WithoutSlack(std::move(inserted));
    const bool ours = text.isDetached();
    InsertPieces(position, QStringView(text), &text, ours ? &text : nullptr);
}

void TextBuffer::Append(const QByteArray& latin1) {
    if (latin1.size() <= pieceSize || HasSlack(latin1))
        Insert(Length(), QLatin1StringView(latin1));
    else
        Splice(Length(), 0, BuildLatin1(latin1));
}

void TextBuffer::Remove(qsizetype position, qsizetype length) {
    Clip(position, length, Length());
    if (length <= 0)
        return;
    const bool alone = !root->left && !root->right;
    if (RemoveInPlace(root.get(), position, length, alone ? 1 : pieceSize / 4))
        return;
    Splice(position, length, nullptr);
}

void TextBuffer::SetText(QString replacement) {
    root.reset();
    QString text = WithoutSlack(std::move(replacement));
    const bool ours = text.isDetached();
    root = Build(text, &text, ours ? &text : nullptr);
}

QString TextBuffer::SwapText(QString replacement) {
    QString old = Text();
    SetText(std::move(replacement));
    return old;
}

QString TextBuffer::StructureFault() const {
    qsizetype offset = 0;
    qsizetype previousSize = 0;
    return FaultIn(root.get(), pieceSize, offset, previousSize);
}

// The nodes of a slice are shared from here on: nothing may change them while they are.
TextSlice TextBuffer::Frozen(Tree tree) const {
    TextSlice slice;
    slice.length = Node::SizeOf(tree);
    slice.breaks = Node::BreaksOf(tree);
    slice.nodes = std::make_shared<SliceNodes>(SliceNodes{std::move(tree), pieceSize});
    return slice;
}

TextSlice TextBuffer::Cut(qsizetype position, qsizetype length) {
    Clip(position, length, Length());
    if (length <= 0)
        return {};
    auto [head, rest] = Split(std::move(root), position);
    auto [removed, tail] = Split(std::move(rest), length);
    root = JoinSmoothly(std::move(head), std::move(tail));
    // A short end of a piece would keep all the storage it slices alive for as long as an
    // undo keeps the slice.
    for (Node* end : {First(removed.get()), Last(removed.get())})
        if (end->size < pieceSize / 4 && !end->OwnsStorage())
            static_cast<Piece&>(*end) = Piece::Of(end->View());
    return Frozen(std::move(removed));
}

TextSlice TextBuffer::Slice(qsizetype position, qsizetype length) const {
    Clip(position, length, Length());
    if (length <= 0)
        return {};
    // Priorities of the slice's own, unlike those the buffer gives next: a slice pasted back
    // shares no run of them with the nodes about it.
    quint32 sliceSeed = seed * 0x85EBCA6Bu | 1u;
    TreeBuilder tree;
    auto take = [&](const Node& node, qsizetype from, qsizetype count) {
        tree.Add(MakeNode(from == 0 && count == node.size ? static_cast<const Piece&>(node)
                                                          : node.Part(from, count),
                          sliceSeed));
    };
    VisitRange(root.get(), position, position + length, take);
    return Frozen(tree.Finish());
}

// The same shape and priorities: a cut or a slice keeps the tree's rules within it, and the
// joins about a paste see to its ends.
TextBuffer::Tree TextBuffer::Copy(const Node* tree) {
    if (!tree)
        return nullptr;
    Tree node = std::make_unique<Node>();
    static_cast<Piece&>(*node) = static_cast<const Piece&>(*tree);
    node->priority = tree->priority;
    node->left = Copy(tree->left.get());
    node->right = Copy(tree->right.get());
    node->Update();
    return node;
}

// Pieces from a buffer of another size: larger ones are cut to this one's, and a short one
// beside another is packed with it, as a join would, so that no two small pieces stand
// together.
TextBuffer::Tree TextBuffer::CopyCutToSize(const Node* tree) {
    const qsizetype small = pieceSize / 4;
    TreeBuilder built;
    std::optional<Piece> held;
    auto add = [&](Piece part) {
        if (held && held->size < small && part.size < small) {
            const PieceView before = held->View();
            const PieceView after = part.View();
            const qsizetype size = before.size() + after.size();
            held = IsLatin1(before) && IsLatin1(after)
                       ? Piece::Latin1(NarrowJoined({before, after}), 0, size)
                       : Piece::Utf16(WideJoined({before, after}), 0, size);
            return;
        }
        if (held)
            built.Add(MakeNode(std::move(*held)));
        held = std::move(part);
    };
    auto visit = [&](const Node& node) {
        if (node.size <= pieceSize)
            return add(node);
        for (qsizetype from = 0; from < node.size; from += pieceSize)
            add(node.Part(from, std::min(pieceSize, node.size - from)));
    };
    ForEachNode(tree, visit);
    if (held)
        built.Add(MakeNode(std::move(*held)));
    return built.Finish();
}

void TextBuffer::Paste(qsizetype position, const TextSlice& slice) {
    position = std::clamp<qsizetype>(position, 0, Length());
    if (slice.IsEmpty())
        return;
    const SliceNodes& nodes = *slice.nodes;
    Splice(position, 0,
           nodes.pieceSize == pieceSize ? Copy(nodes.root.get()) : CopyCutToSize(nodes.root.get()));
}

void TextBuffer::Paste(qsizetype position, TextSlice&& slice) {
    if (slice.IsEmpty() || slice.nodes.use_count() != 1 || slice.nodes->pieceSize != pieceSize)
        return Paste(position, std::as_const(slice));
    // The count fell to one when the last other holder let go, perhaps on another thread:
    // what that holder read of the nodes happens before they change here.
    std::atomic_thread_fence(std::memory_order_acquire);
    position = std::clamp<qsizetype>(position, 0, Length());
    Tree tree = std::move(slice.nodes->root);
    slice = TextSlice();
    Splice(position, 0, std::move(tree));
}

qsizetype TextBuffer::LineStart(qsizetype line) const {
    if (line <= 0)
        return 0;
    // The line starts after the break that ends the one before.
    const Place<Node> place = Locate(root.get(), line - 1, true);
    if (!place.node)
        return Length();
    const qsizetype inPiece = line - place.breaks;
    return place.offset + 1 +
           place.node->View().Visit([&](auto piece) { return IndexOfLineBreak(piece, inPiece); });
}

qsizetype TextBuffer::LineLength(qsizetype line) const {
    const auto [start, end] = LineBounds(line);
    return end - start;
}

std::pair<qsizetype, qsizetype> TextBuffer::LineRange(qsizetype offset) const {
    return LineBounds(LineOf(offset));
}

std::pair<qsizetype, qsizetype> TextBuffer::LineBounds(qsizetype line) const {
    if (line + 1 >= LineCount())
        return {LineStart(line), Length()};
    if (line <= 0)
        return {0, LineStart(1) - 1};
    // The breaks before and after the line, 1-based within the piece that holds the first:
    // most lines end in the piece they start in, and one descent finds both ends.
    const Place<Node> place = Locate(root.get(), line - 1, true);
    const qsizetype inPiece = line - place.breaks;
    const PieceView piece = place.node->View();
    const qsizetype start = place.offset + 1 + piece.Visit([&](auto chars) {
        return IndexOfLineBreak(chars, inPiece);
    });
    if (inPiece < place.node->breaks)
        return {start, place.offset + piece.Visit([&](auto chars) {
                    return IndexOfLineBreak(chars, inPiece + 1);
                })};
    return {start, LineStart(line + 1) - 1};
}

TextBuffer::LineSpan TextBuffer::LineAround(qsizetype offset) const {
    const Place<Node> place = Locate(root.get(), offset, false);
    if (!place.node) {
        const qsizetype line = place.breaks;
        return {line, LineStart(line), Length()};
    }
    const PieceView piece = place.node->View();
    const qsizetype before = CountLineBreaks(piece.mid(0, offset - place.offset));
    const qsizetype line = place.breaks + before;
    const auto nthBreak = [&](qsizetype nth) {
        return place.offset + piece.Visit([&](auto chars) { return IndexOfLineBreak(chars, nth); });
    };
    const qsizetype start = before > 0 ? nthBreak(before) + 1 : LineStart(line);
    if (before < place.node->breaks)
        return {line, start, nthBreak(before + 1)};
    return {line, start, line + 1 < LineCount() ? LineStart(line + 1) - 1 : Length()};
}

qsizetype TextBuffer::LineOf(qsizetype offset) const {
    // The end, which a scroll bar's estimate asks for on every change, needs no descent.
    if (offset >= Length())
        return LineCount() - 1;
    const Place<Node> place = Locate(root.get(), offset, false);
    if (!place.node)
        return place.breaks;
    return place.breaks + CountLineBreaks(place.node->View().mid(0, offset - place.offset));
}

QChar TextBuffer::At(qsizetype offset) const {
    const Place<Node> place = Locate(root.get(), offset, false);
    return place.node ? place.node->View().at(offset - place.offset) : QChar();
}

QString TextBuffer::Text(qsizetype position, qsizetype length) const {
    Clip(position, length, Length());
    if (length <= 0)
        return {};
    // A range that is exactly one stored string, sliced in order, is that string.
    const Node* first = nullptr;
    qsizetype next = 0;
    bool whole = true;
    auto follow = [&](const Node& node, qsizetype from, qsizetype count) {
        const qsizetype at = node.begin + from;
        if (!first) {
            first = &node;
            whole = !node.latin1 && at == 0;
        } else if (whole) {
            whole = !node.latin1 && node.wide.constData() == first->wide.constData() && at == next;
        }
        next = at + count;
    };
    VisitRange(root.get(), position, position + length, follow);
    if (whole && first && next == first->wide.size())
        return first->wide;
    QString text(length, Qt::Uninitialized);
    AdviseHugePages(text);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    auto append = [&](const Node& node, qsizetype from, qsizetype count) {
        to = node.View().mid(from, count).WidenInto(to);
    };
    VisitRange(root.get(), position, position + length, append);
    return text;
}

QStringView TextBuffer::View(qsizetype position, qsizetype length, QString& scratch) const {
    Clip(position, length, Length());
    if (length <= 0)
        return {};
    PieceView only;
    int pieces = 0;
    auto count = [&](const Node& node, qsizetype from, qsizetype count) {
        if (++pieces == 1)
            only = node.View().mid(from, count);
    };
    VisitRange(root.get(), position, position + length, count);
    if (pieces == 1 && !only.IsLatin1())
        return only.Utf16();
    scratch.resize(length);
    char16_t* to = reinterpret_cast<char16_t*>(scratch.data());
    auto widen = [&](const Node& node, qsizetype from, qsizetype count) {
        to = node.View().mid(from, count).WidenInto(to);
    };
    VisitRange(root.get(), position, position + length, widen);
    return QStringView(scratch);
}

void TextBuffer::VisitPieces(qsizetype position, qsizetype length, TextPieces::Visitor visitor,
                             void* context) const {
    Clip(position, length, Length());
    if (length <= 0)
        return;
    auto visit = [&](const Node& node, qsizetype from, qsizetype count) {
        visitor(context, node.View().mid(from, count));
    };
    VisitRange(root.get(), position, position + length, visit);
}

TextSlice::TextSlice(QStringView text) {
    TextBuffer buffer;
    buffer.Insert(0, text);
    *this = buffer.Cut(0, buffer.Length());
}

QString TextSlice::Text() const {
    QString text(length, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    ForEachPiece([&](PieceView piece) { to = piece.WidenInto(to); });
    return text;
}

void TextSlice::VisitPieces(TextPieces::Visitor visitor, void* context) const {
    if (!nodes)
        return;
    auto visit = [&](const TextBuffer::Node& node) { visitor(context, node.View()); };
    ForEachNode(nodes->root.get(), visit);
}
