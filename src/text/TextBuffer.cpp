#include "text/TextBuffer.h"

#include "text/HugePages.h"
#include "text/LineBreaks.h"

#include <algorithm>

namespace {
constexpr qsizetype DefaultPieceSize = 4096;

// A string whose storage is much larger than its text (a decoder's output, sized for the
// worst case) would hold that slack for as long as one piece slices it.
bool HasSlack(const QString& text) {
    return text.capacity() > text.size() + text.size() / 4;
}

QString WithoutSlack(QString text) {
    if (HasSlack(text))
        text.squeeze();
    return text;
}

// A range outside the text is clipped to it rather than trusted.
void Clip(qsizetype& position, qsizetype& length, qsizetype textLength) {
    position = std::clamp<qsizetype>(position, 0, textLength);
    length = std::clamp<qsizetype>(length, 0, textLength - position);
}
} // namespace

struct TextBuffer::Node {
    // The piece is storage[begin, begin + size); other nodes may slice the same storage.
    QString storage;
    qsizetype begin = 0;
    qsizetype size = 0;
    qsizetype breaks = 0;
    quint32 priority = 0;
    Tree left;
    Tree right;
    qsizetype totalSize = 0;
    qsizetype totalBreaks = 0;

    QStringView Piece() const { return QStringView(storage).mid(begin, size); }
    // Only a node that is its whole storage edits it in place; QString copies it first if it
    // is shared with anyone else.
    bool OwnsStorage() const { return begin == 0 && size == storage.size(); }
    void Update() {
        totalSize = size + SizeOf(left) + SizeOf(right);
        totalBreaks = breaks + BreaksOf(left) + BreaksOf(right);
    }
    static qsizetype SizeOf(const Tree& tree) { return tree ? tree->totalSize : 0; }
    static qsizetype BreaksOf(const Tree& tree) { return tree ? tree->totalBreaks : 0; }
};

namespace {
// Calls visit(node, from, count) for the part of each piece in [from, to) of the subtree.
template <typename Node, typename Visit>
void VisitRange(const Node* node, qsizetype from, qsizetype to, Visit& visit) {
    while (node) {
        const qsizetype leftSize = Node::SizeOf(node->left);
        if (from < leftSize)
            VisitRange(node->left.get(), from, std::min(to, leftSize), visit);
        const qsizetype pieceFrom = std::max<qsizetype>(from - leftSize, 0);
        const qsizetype pieceTo = std::min(to - leftSize, node->size);
        if (pieceFrom < pieceTo)
            visit(*node, pieceFrom, pieceTo - pieceFrom);
        const qsizetype passed = leftSize + node->size;
        if (to <= passed)
            return;
        from = std::max<qsizetype>(from - passed, 0);
        to -= passed;
        node = node->right.get();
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
    if (node->begin < 0 || node->begin + node->size > node->storage.size())
        return piece + QStringLiteral("lies outside its storage");
    if (node->breaks != CountLineBreaks(node->Piece()))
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

TextBuffer::Tree TextBuffer::MakeNode(QString storage, qsizetype begin, qsizetype size) {
    Tree node = std::make_unique<Node>();
    node->storage = std::move(storage);
    node->begin = begin;
    node->size = size;
    node->breaks = CountLineBreaks(node->Piece());
    // xorshift: a treap needs its priorities random, not secret
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    node->priority = seed;
    node->Update();
    return node;
}

TextBuffer::Tree TextBuffer::Build(const QString& storage, qsizetype begin, qsizetype size) {
    Tree tree;
    for (qsizetype at = begin; at < begin + size; at += pieceSize)
        tree =
            Merge(std::move(tree), MakeNode(storage, at, std::min(pieceSize, begin + size - at)));
    return tree;
}

TextBuffer::Tree TextBuffer::BuildOwned(QStringView text) {
    Tree tree;
    for (qsizetype at = 0; at < text.size(); at += pieceSize) {
        const QStringView piece = text.mid(at, std::min(pieceSize, text.size() - at));
        tree = Merge(std::move(tree), MakeNode(piece.toString(), 0, piece.size()));
    }
    return tree;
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
    Tree tail = MakeNode(tree->storage, tree->begin + cut, tree->size - cut);
    // In the cut piece's place, below the same ancestors: a priority of its own could be higher.
    tail->priority = tree->priority;
    tree->size = cut;
    tree->breaks -= tail->breaks;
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
    QString joined(fromLeft + fromRight, Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(joined.data());
    auto append = [&](const Node& node, qsizetype from, qsizetype length) {
        to = std::copy_n(node.Piece().utf16() + from, length, to);
    };
    VisitRange(leftPart.get(), 0, fromLeft, append);
    VisitRange(rightPart.get(), 0, fromRight, append);
    return Merge(Merge(std::move(head), BuildEven(std::move(joined))), std::move(tail));
}

// Pieces of nearly equal size, so that where there are two or more each holds over half a piece.
TextBuffer::Tree TextBuffer::BuildEven(QString text) {
    const qsizetype size = text.size();
    const qsizetype count = (size + pieceSize - 1) / pieceSize;
    if (count <= 1)
        return size == 0 ? nullptr : MakeNode(std::move(text), 0, size);
    Tree tree;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype begin = size * i / count;
        const qsizetype end = size * (i + 1) / count;
        tree = Merge(std::move(tree), MakeNode(text.mid(begin, end - begin), 0, end - begin));
    }
    return tree;
}

bool TextBuffer::InsertInPlace(Node* node, qsizetype offset, QStringView inserted) {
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
        // Counted first: the text inserted may be a view of the storage about to change.
        const qsizetype breaks = CountLineBreaks(inserted);
        if (node->OwnsStorage()) {
            node->storage.insert(at, inserted);
        } else {
            const QStringView piece = node->Piece();
            QString edited;
            edited.reserve(piece.size() + inserted.size());
            edited.append(piece.left(at)).append(inserted).append(piece.mid(at));
            node->storage = std::move(edited);
            node->begin = 0;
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
        node->breaks -= CountLineBreaks(node->Piece().mid(at, length));
        if (node->OwnsStorage()) {
            node->storage.remove(at, length);
        } else if (at == 0) {
            node->begin += length;
        } else if (at + length < node->size) {
            const QStringView piece = node->Piece();
            QString edited;
            edited.reserve(piece.size() - length);
            edited.append(piece.left(at)).append(piece.mid(at + length));
            node->storage = std::move(edited);
            node->begin = 0;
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

void TextBuffer::Insert(qsizetype position, QStringView inserted) {
    position = std::clamp<qsizetype>(position, 0, Length());
    if (inserted.isEmpty())
        return;
    if (inserted.size() <= pieceSize && InsertInPlace(root.get(), position, inserted))
        return;
    Splice(position, 0, BuildOwned(inserted));
}

void TextBuffer::Insert(qsizetype position, const QString& inserted) {
    position = std::clamp<qsizetype>(position, 0, Length());
    if (inserted.size() <= pieceSize || HasSlack(inserted))
        Insert(position, QStringView(inserted));
    else
        Splice(position, 0, Build(inserted, 0, inserted.size()));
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
    const QString text = WithoutSlack(std::move(replacement));
    root = Build(text, 0, text.size());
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

qsizetype TextBuffer::LineStart(qsizetype line) const {
    if (line <= 0)
        return 0;
    qsizetype remaining = line; // the break that ends the line before, counted from 1
    qsizetype offset = 0;
    const Node* node = root.get();
    while (node) {
        if (remaining <= Node::BreaksOf(node->left)) {
            node = node->left.get();
            continue;
        }
        remaining -= Node::BreaksOf(node->left);
        offset += Node::SizeOf(node->left);
        if (remaining <= node->breaks)
            return offset + IndexOfLineBreak(node->Piece(), remaining) + 1;
        remaining -= node->breaks;
        offset += node->size;
        node = node->right.get();
    }
    return Length();
}

qsizetype TextBuffer::LineLength(qsizetype line) const {
    const qsizetype end = line + 1 < LineCount() ? LineStart(line + 1) - 1 : Length();
    return end - LineStart(line);
}

qsizetype TextBuffer::LineOf(qsizetype offset) const {
    qsizetype line = 0;
    const Node* node = root.get();
    while (node) {
        const qsizetype leftSize = Node::SizeOf(node->left);
        if (offset < leftSize) {
            node = node->left.get();
            continue;
        }
        line += Node::BreaksOf(node->left);
        offset -= leftSize;
        if (offset <= node->size)
            return line + CountLineBreaks(node->Piece().left(offset));
        line += node->breaks;
        offset -= node->size;
        node = node->right.get();
    }
    return line;
}

QChar TextBuffer::At(qsizetype offset) const {
    const Node* node = root.get();
    while (node) {
        const qsizetype leftSize = Node::SizeOf(node->left);
        if (offset < leftSize) {
            node = node->left.get();
            continue;
        }
        offset -= leftSize;
        if (offset < node->size)
            return node->Piece().at(offset);
        offset -= node->size;
        node = node->right.get();
    }
    return QChar();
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
            whole = at == 0;
        } else if (whole) {
            whole = node.storage.constData() == first->storage.constData() && at == next;
        }
        next = at + count;
    };
    VisitRange(root.get(), position, position + length, follow);
    if (whole && first && next == first->storage.size())
        return first->storage;
    QString text(length, Qt::Uninitialized);
    AdviseHugePages(text);
    char16_t* to = reinterpret_cast<char16_t*>(text.data());
    auto append = [&](const Node& node, qsizetype from, qsizetype count) {
        to = std::copy_n(node.Piece().utf16() + from, count, to);
    };
    VisitRange(root.get(), position, position + length, append);
    return text;
}

void TextBuffer::VisitPieces(qsizetype position, qsizetype length, PieceVisitor visitor,
                             void* context) const {
    Clip(position, length, Length());
    if (length <= 0)
        return;
    auto visit = [&](const Node& node, qsizetype from, qsizetype count) {
        visitor(context, node.Piece().mid(from, count));
    };
    VisitRange(root.get(), position, position + length, visit);
}
