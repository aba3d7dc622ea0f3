/*
 * Tests the undo history on a text buffer, without a view. A small editor makes each change in the
 * buffer, then records it with the selection from before; the history decides whether it joins the
 * last step or starts a new one. On Undo and Redo the history edits the buffer itself and hands
 * back the selection to set. Time comes from a counter that the tests move by hand, so pauses are
 * exact. Steps are counted by undoing and comparing the text each time, and the random tests do so
 * over long mixed histories.
 */
#include "BufferModel.h"
#include "text/TextBuffer.h"
#include "text/UndoHistory.h"

#include <QTest>

namespace {
// A buffer with a caret and a history, edited the way a text area edits: each change is made,
// then recorded with the selection before it.
struct Editor {
    TextBuffer Buffer;
    UndoHistory History;
    CaretSelection Selection;
    // Milliseconds, read by the history through its clock. Only Wait moves it, so the speed of the
    // machine has no say in what merges.
    qint64 Now = 0;

    explicit Editor(const QString& text = {}) : Buffer(text) {
        // The clock holds this, so it reads Now of this very editor and must not outlive it.
        History.SetClock([this] { return Now; });
    }
    // A copy's history would go on reading the Now of the first editor. Deleting the copy
    // constructor takes the implicit move constructor away as well.
    Editor(const Editor&) = delete;

    void Change(qsizetype position, qsizetype length, const QString& inserted, EditKind kind) {
        TextChange change{position, Buffer.Text(position, length), inserted};
        Buffer.Remove(position, length);
        Buffer.Insert(position, inserted);
        // The history is given the selection from before the change, for the undo. The one after
        // it is a caret behind the inserted text.
        const CaretSelection before = Selection;
        Selection = {position + inserted.size(), position + inserted.size()};
        History.Record(std::move(change), kind, before);
    }
    // Breaks the run even when the caret already stands at the given place. A test that sets
    // Selection directly leaves that to the history's own judgement.
    void MoveCaret(qsizetype to) {
        Selection = {to, to};
        History.BreakMerge();
    }
    void Select(qsizetype anchor, qsizetype caret) {
        Selection = {anchor, caret};
        History.BreakMerge();
    }
    // Records one change a character, as keys would. The first replaces the selection and leaves a
    // caret behind it, so the rest only insert: with 4 to 7 selected, typing "three" removes three
    // characters with the t and then inserts at 5, 6, 7 and 8.
    void Type(const QString& text) {
        for (QChar c : text) {
            const qsizetype from = std::min(Selection.Anchor, Selection.Caret);
            const qsizetype to = std::max(Selection.Anchor, Selection.Caret);
            Change(from, to - from, QString(c), EditKind::Typing);
        }
    }
    // Looks at the caret only, not at a selection, and needs a character before it.
    void Backspace() { Change(Selection.Caret - 1, 1, {}, EditKind::Erasing); }
    // Ignores a selection too, and needs a character after the caret, which stays where it is.
    void Delete() {
        const qsizetype caret = Selection.Caret;
        Change(caret, 1, {}, EditKind::Erasing);
        Selection = {caret, caret};
    }
    // Inserts at the caret and removes nothing, even with a selection.
    void Paste(const QString& text) { Change(Selection.Caret, 0, text, EditKind::Command); }
    void Wait(qint64 milliseconds) { Now += milliseconds; }
    // Removes a range as its pieces, puts a slice in its place and records both as slices.
    void Replace(qsizetype position, qsizetype length, const TextSlice& inserted,
                 EditKind kind = EditKind::Command) {
        // Cut takes the range out of the buffer and returns it, so the old text needs no reading
        // beforehand.
        SliceChange change{position, Buffer.Cut(position, length), inserted};
        Buffer.Paste(position, inserted);
        const CaretSelection before = Selection;
        Selection = {position + inserted.Length(), position + inserted.Length()};
        History.Record(std::move(change), kind, before);
    }
    // Replaces every occurrence of term (left to right, none overlapping), as Replace All does;
    // ignoring case, each hit keeps its own text for the undo. Returns the number of hits.
    qsizetype ReplaceEach(const QString& term, const QString& replacement, bool ignoringCase) {
        // The search runs on the text as a string, taken before the buffer changes.
        const QString text = Buffer.Text();
        const Qt::CaseSensitivity sensitivity =
            ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        ReplaceEachChange change;
        // Goes on behind each hit, so "aa" is found in "aaaa" at 0 and 2, not at 1. An empty term
        // would be found at the same place for ever, so callers must give at least one character.
        for (qsizetype at = text.indexOf(term, 0, sensitivity); at >= 0;
             at = text.indexOf(term, at + term.size(), sensitivity))
            change.Hits.Add(at, term.size());
        // When case matters, the hits all read like term and one text stands for them all.
        // Ignoring case, each has to be read, and that before the buffer is changed.
        change.Removed =
            ignoringCase ? ReadHitTexts(Buffer, change.Hits, term.size()) : HitTexts(term);
        change.Inserted = HitTexts(replacement);
        ApplyReplaceEach(Buffer, change);
        const CaretSelection before = Selection;
        Selection = {0, 0};
        // Counted now, as the change is moved from on the next line.
        const qsizetype hits = change.Hits.Count();
        History.Record(std::move(change), before);
        return hits;
    }
    // The history edits the buffer and returns the selection that belongs to the state it went to.
    void Undo() { Selection = History.Undo(Buffer); }
    void Redo() { Selection = History.Redo(Buffer); }
    QString Text() const { return Buffer.Text(); }
};
} // namespace

class tst_UndoHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void consecutiveTypingIsOneStep();
    void aLineBreakEndsARunOfTyping_data();
    void aLineBreakEndsARunOfTyping();
    void aPauseEndsARunOfTyping_data();
    void aPauseEndsARunOfTyping();
    void typingThatGoesOnIsNoPause();
    void typingElsewhereStartsANewStep();
    void movingTheCaretStartsANewStep();
    void typingOverASelectionIsOneStepWithWhatFollows();
    void erasingMergesByKind_data();
    void erasingMergesByKind();
    void aLineBreakOrAPauseEndsARunOfErasing_data();
    void aLineBreakOrAPauseEndsARunOfErasing();
    void typingAfterErasingIsANewStep();
    void aCommandIsAStepOfItsOwn();
    void aGroupOfChangesIsOneStep();
    void nestedGroupsAreOneStep();
    void undoAndRedoRestoreTheSelection();
    void recordingAfterUndoDropsTheRedo();
    void appliedReportsEachChange();
    void replaceAllIsOneCompactStep();
    void nothingToUndoChangesNothing();
    void randomHistoriesReturnEveryState_data();
    void randomHistoriesReturnEveryState();
    void aCutIsUndoneAndRedoneAsItsPieces_data();
    void aCutIsUndoneAndRedoneAsItsPieces();
    void withoutAnObserverOfSlicesAppliedGetsTheirTexts();
    void aReplaceEachIsToldAsMadeOrAsTheSpanItChanged_data();
    void aReplaceEachIsToldAsMadeOrAsTheSpanItChanged();
    void aChangeOfSlicesNeverMerges();
    void randomHistoriesOfSlicesOfBothWidthsReturnEveryState_data();
    void randomHistoriesOfSlicesOfBothWidthsReturnEveryState();
};

// All eleven characters merge: the clock stands still, there is no line break, and each one goes
// in where the last ended. Nothing is left to undo after the one step.
void tst_UndoHistory::consecutiveTypingIsOneStep() {
    Editor editor;
    editor.Type("hello world");
    editor.Undo();
    QCOMPARE(editor.Text(), QString());
    QVERIFY(!editor.History.CanUndo());
    editor.Redo();
    QCOMPARE(editor.Text(), "hello world");
}

void tst_UndoHistory::aLineBreakEndsARunOfTyping_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("undone"); // the text after each undo
    // A break belongs to the run it ends: the steps are "one" with its break, "two" with its
    // break, then "three".
    QTest::newRow("lines") << "one\ntwo\nthree" << QStringList{"one\ntwo\n", "one\n", ""};
    // The first break goes with the a. Each further one is a step of its own, as the run before it
    // has already ended.
    QTest::newRow("empty lines") << "a\n\n\nb" << QStringList{"a\n\n\n", "a\n\n", "a\n", ""};
    // With nothing typed after it, the break leaves no second step behind.
    QTest::newRow("a break last") << "one\n" << QStringList{""};
}

void tst_UndoHistory::aLineBreakEndsARunOfTyping() {
    QFETCH(QString, typed);
    QFETCH(QStringList, undone);
    Editor editor;
    editor.Type(typed);
    for (const QString& text : undone) {
        editor.Undo();
        QCOMPARE(editor.Text(), text);
    }
    QVERIFY(!editor.History.CanUndo());
}

void tst_UndoHistory::aPauseEndsARunOfTyping_data() {
    QTest::addColumn<qint64>("pause");
    QTest::addColumn<QStringList>("undone");
    QTest::newRow("no pause") << qint64(0) << QStringList{""};
    QTest::newRow("just short of a pause") << UndoHistory::TypingPause - 1 << QStringList{""};
    // The limit itself counts as a pause; one millisecond less does not.
    QTest::newRow("a pause") << UndoHistory::TypingPause << QStringList{"ab", ""};
    QTest::newRow("a long pause") << qint64(3600 * 1000) << QStringList{"ab", ""};
}

// The a and the b merge, being just short of a pause apart; the row's pause then decides whether
// "cd" joins them. With a pause one millisecond short, c comes almost two pauses after a and still
// joins.
void tst_UndoHistory::aPauseEndsARunOfTyping() {
    QFETCH(qint64, pause);
    QFETCH(QStringList, undone);
    Editor editor;
    editor.Type("a");
    editor.Wait(UndoHistory::TypingPause - 1); // the pause counts from the last key, not the first
    editor.Type("b");
    editor.Wait(pause);
    editor.Type("cd");
    for (const QString& text : undone) {
        editor.Undo();
        QCOMPARE(editor.Text(), text);
    }
    QVERIFY(!editor.History.CanUndo());
}

void tst_UndoHistory::typingThatGoesOnIsNoPause() {
    Editor editor;
    editor.Type("ab");
    // Two and a half pauses go by in all, but TypingGoesOn is called after each half, so the time
    // since the last sign of typing stays below a full pause.
    for (int i = 0; i < 5; ++i) {
        editor.Wait(UndoHistory::TypingPause / 2);
        editor.History.TypingGoesOn();
    }
    editor.Type("cd");
    editor.Undo();
    QCOMPARE(editor.Text(), QString());
}

void tst_UndoHistory::typingElsewhereStartsANewStep() {
    Editor editor("abc");
    editor.Selection = {3, 3};
    editor.Type("d");
    editor.Selection = {0, 0}; // no BreakMerge: the history itself sees the jump
    // The x goes in at 0, while the run before it ended at 4.
    editor.Type("x");
    editor.Undo();
    QCOMPARE(editor.Text(), "abcd");
    editor.Undo();
    QCOMPARE(editor.Text(), "abc");
}

void tst_UndoHistory::movingTheCaretStartsANewStep() {
    Editor editor;
    editor.Type("ab");
    editor.MoveCaret(2); // moved away and back: still a new step
    editor.Type("cd");
    editor.Undo();
    QCOMPARE(editor.Text(), "ab");
}

void tst_UndoHistory::typingOverASelectionIsOneStepWithWhatFollows() {
    Editor editor;
    editor.Type("one two");
    editor.Select(4, 7);
    // The t replaces "two" and the other letters join it, so one undo gives "two" back and selects
    // it again.
    editor.Type("three");
    QCOMPARE(editor.Text(), "one three");
    editor.Undo();
    QCOMPARE(editor.Text(), "one two");
    QCOMPARE(editor.Selection, (CaretSelection{4, 7}));
}

void tst_UndoHistory::erasingMergesByKind_data() {
    QTest::addColumn<QString>("keys");       // b Backspace, d Delete, m caret moved to where it is
    QTest::addColumn<QStringList>("undone"); // the text after each undo
    // The three erasures are one step. The second entry repeats the first, as a further undo finds
    // nothing and leaves the text as it is.
    QTest::newRow("backspaces") << "bbb" << QStringList{"abcdef", "abcdef"};
    QTest::newRow("deletes") << "ddd" << QStringList{"abcdef", "abcdef"};
    // Backspace takes c, then Delete takes d at the same place. Both are erasing, so they merge
    // although the keys differ.
    QTest::newRow("backspace then delete") << "bd" << QStringList{"abcdef", "abcdef"};
    // The first Backspace takes c, the second b. The move splits them, so the first undo brings
    // back b alone and gives "abdef".
    QTest::newRow("a move between") << "bmb" << QStringList{"abdef", "abcdef"};
}

void tst_UndoHistory::erasingMergesByKind() {
    QFETCH(QString, keys);
    QFETCH(QStringList, undone);
    Editor editor("abcdef");
    editor.MoveCaret(3);
    for (QChar key : keys) {
        if (key == u'b')
            editor.Backspace();
        else if (key == u'd')
            editor.Delete();
        else
            editor.MoveCaret(editor.Selection.Caret);
    }
    for (const QString& text : undone) {
        editor.Undo();
        QCOMPARE(editor.Text(), text);
    }
    QVERIFY(!editor.History.CanUndo());
}

void tst_UndoHistory::aLineBreakOrAPauseEndsARunOfErasing_data() {
    QTest::addColumn<QString>("keys");       // b Backspace, d Delete, p a pause
    QTest::addColumn<QStringList>("undone"); // the text after each undo
    // From the end, f, e and the break go as one step and leave "ab\ncd"; d and c are the next.
    // The break is taken into the run it ends, as in typing.
    QTest::newRow("backspaces over a break") << "bbbbb" << QStringList{"ab\ncd", "ab\ncd\nef"};
    // From 3 on, c, d and the break are one step and e is the next.
    QTest::newRow("deletes over a break") << "dddd" << QStringList{"ab\nef", "ab\ncd\nef"};
    QTest::newRow("a pause between backspaces") << "bpb" << QStringList{"ab\ncd\ne", "ab\ncd\nef"};
    QTest::newRow("a pause between deletes") << "dpd" << QStringList{"ab\nd\nef", "ab\ncd\nef"};
}

void tst_UndoHistory::aLineBreakOrAPauseEndsARunOfErasing() {
    QFETCH(QString, keys);
    QFETCH(QStringList, undone);
    Editor editor("ab\ncd\nef");
    // Deletes start before the c, Backspaces at the end of the text.
    editor.MoveCaret(keys.startsWith(u'd') ? 3 : 8);
    for (QChar key : keys) {
        if (key == u'b')
            editor.Backspace();
        else if (key == u'd')
            editor.Delete();
        else
            editor.Wait(UndoHistory::TypingPause);
    }
    for (const QString& text : undone) {
        editor.Undo();
        QCOMPARE(editor.Text(), text);
    }
    QVERIFY(!editor.History.CanUndo());
}

// Three steps, as the kinds differ: "abc" typed, the c erased, the x typed. The x goes in just
// where the c was and still joins neither run.
void tst_UndoHistory::typingAfterErasingIsANewStep() {
    Editor editor;
    editor.Type("abc");
    editor.Backspace();
    editor.Type("x");
    editor.Undo();
    QCOMPARE(editor.Text(), "ab");
    editor.Undo();
    QCOMPARE(editor.Text(), "abc");
    editor.Undo();
    QCOMPARE(editor.Text(), QString());
}

void tst_UndoHistory::aCommandIsAStepOfItsOwn() {
    Editor editor;
    editor.Type("ab");
    editor.Paste("PASTE");
    editor.Type("cd");
    editor.Paste("P2");
    QCOMPARE(editor.Text(), "abPASTEcdP2");
    // Typing after a paste does not join the paste, nor does a paste join the typing before it, so
    // four actions take four undos.
    const QStringList undone = {"abPASTEcd", "abPASTE", "ab", ""};
    for (const QString& text : undone) {
        editor.Undo();
        QCOMPARE(editor.Text(), text);
    }
}

void tst_UndoHistory::aGroupOfChangesIsOneStep() {
    Editor editor("hello world");
    editor.History.BeginStep();
    // Each position counts in the text that the change before it left: "HELLO world", then "HELLO
    // " with its blank, into which "there" goes at 6.
    editor.Change(0, 5, "HELLO", EditKind::Typing);
    editor.Change(6, 5, "", EditKind::Erasing);
    editor.Change(6, 0, "there", EditKind::Command);
    editor.History.EndStep();
    editor.Type("!"); // does not merge into the group
    QCOMPARE(editor.Text(), "HELLO there!");
    editor.Undo();
    QCOMPARE(editor.Text(), "HELLO there");
    editor.Undo();
    QCOMPARE(editor.Text(), "hello world");
    editor.Redo();
    QCOMPARE(editor.Text(), "HELLO there");
}

void tst_UndoHistory::nestedGroupsAreOneStep() {
    Editor editor;
    editor.History.BeginStep();
    editor.Paste("a");
    editor.History.BeginStep();
    editor.Paste("b");
    editor.History.EndStep();
    // The inner EndStep has not ended the step, so c joins a and b.
    editor.Paste("c");
    editor.History.EndStep();
    editor.Undo();
    QCOMPARE(editor.Text(), QString());
    QVERIFY(!editor.History.CanUndo());
}

void tst_UndoHistory::undoAndRedoRestoreTheSelection() {
    Editor editor("0123456789");
    editor.Select(2, 5);
    editor.Change(2, 3, "abcd", EditKind::Command);
    editor.Undo();
    QCOMPARE(editor.Selection, (CaretSelection{2, 5}));
    editor.Redo();
    // Undo gave the selection recorded before the change; redo gives a caret behind the inserted
    // text, 2 + 4 = 6.
    QCOMPARE(editor.Selection, (CaretSelection{6, 6}));
}

void tst_UndoHistory::recordingAfterUndoDropsTheRedo() {
    Editor editor;
    editor.Type("ab");
    editor.Undo();
    QVERIFY(editor.History.CanRedo());
    editor.Type("c");
    QVERIFY(!editor.History.CanRedo());
    // With no step to redo, this leaves the text as it is.
    editor.Redo();
    QCOMPARE(editor.Text(), "c");
}

void tst_UndoHistory::appliedReportsEachChange() {
    Editor editor("abc");
    editor.History.BeginStep();
    editor.Change(0, 1, "X", EditKind::Command);
    // Position 2 counts in "Xbc", which the first change left; the result is "XbYZ".
    editor.Change(2, 1, "YZ", EditKind::Command);
    editor.History.EndStep();
    QList<std::tuple<qsizetype, QString, QString>> seen;
    editor.History.Applied = [&](const TextChange& change) {
        seen.append({change.Position, change.Removed, change.Inserted});
        // Each report comes after its change is made.
        QCOMPARE(editor.Buffer.Text(change.Position, change.Inserted.size()), change.Inserted);
    };
    editor.Undo();
    // Undo goes through the step from its last change to its first, and tells what had been
    // inserted as removed.
    const QList<std::tuple<qsizetype, QString, QString>> undone = {{2, "YZ", "c"}, {0, "X", "a"}};
    QCOMPARE(seen, undone);
    seen.clear();
    editor.Redo();
    const QList<std::tuple<qsizetype, QString, QString>> redone = {{0, "a", "X"}, {2, "c", "YZ"}};
    QCOMPARE(seen, redone);
}

void tst_UndoHistory::replaceAllIsOneCompactStep() {
    const QString before = QStringLiteral("cat dog cat\n").repeated(1000);
    QString after = before;
    after.replace("cat", "lion");
    Editor editor(before);
    QString old = editor.Buffer.Text();
    editor.Buffer.SetText(after);
    // The whole text is recorded as a single change: 12 characters a line before and 14 after, for
    // 1000 lines. The old text is moved into it, so the checks below use before.
    editor.History.Record({0, std::move(old), after}, EditKind::Command, {0, 0});
    editor.Undo();
    QCOMPARE(editor.Text(), before);
    editor.Redo();
    QCOMPARE(editor.Text(), after);
    editor.Undo();
    QCOMPARE(editor.Text(), before);
    QVERIFY(!editor.History.CanUndo());
}

void tst_UndoHistory::nothingToUndoChangesNothing() {
    Editor editor("abc");
    // With an empty history both return a default selection and leave the buffer alone.
    QCOMPARE(editor.History.Undo(editor.Buffer), CaretSelection{});
    QCOMPARE(editor.History.Redo(editor.Buffer), CaretSelection{});
    QCOMPARE(editor.Text(), "abc");
}

void tst_UndoHistory::randomHistoriesReturnEveryState_data() {
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 21") << 21u;
    QTest::newRow("seed 22") << 22u;
    QTest::newRow("seed 23") << 23u;
}

// Each undo must give back the text as it was before the step, each redo the text after it;
// which changes merged is read back from how many undos lead to the start.
void tst_UndoHistory::randomHistoriesReturnEveryState() {
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    Editor editor("start\ntext");
    QStringList done;
    // QFAIL returns from this lambda alone. The test is marked as failed but runs on, unless the
    // caller returns as well.
    const auto fail = [&](const QString& problem) {
        QFAIL(qPrintable(problem + " after " + done.join(", ")));
    };
    for (int i = 0; i < 2000; ++i) {
        // A branch whose condition does not hold passes its number on: 4 with the caret at 0
        // erases forwards if there is text, and 8 with no step to undo redoes one if it can. Some
        // rounds thus do nothing.
        const int kind = random.bounded(12);
        const qsizetype length = editor.Buffer.Length();
        if (kind < 4) {
            // Two times in three the typing goes on at the caret as it is, which gives runs a
            // chance to merge.
            if (random.bounded(3) == 0)
                editor.MoveCaret(random.bounded(length + 1));
            const QString text = BufferModel::RandomText(random, {"a", "\n", "b"}, 1);
            editor.Type(text);
            done << "type " + text;
        } else if (kind < 6 && editor.Selection.Caret > 0) {
            editor.Backspace();
            done << QStringLiteral("backspace");
        } else if (kind < 7 && editor.Selection.Caret < length) {
            editor.Delete();
            done << QStringLiteral("delete");
        } else if (kind < 8) {
            const qsizetype at = random.bounded(length + 1);
            editor.MoveCaret(at);
            editor.Paste("[p]");
            done << QStringLiteral("paste at %1").arg(at);
        } else if (kind < 10 && editor.History.CanUndo()) {
            editor.Undo();
            done << QStringLiteral("undo");
        } else if (editor.History.CanRedo()) {
            editor.Redo();
            done << QStringLiteral("redo");
        }
    }
    // Undo everything: the text must come back to the start, and redoing it all to the end.
    const QString end = editor.Text();
    QStringList undone{end};
    while (editor.History.CanUndo()) {
        editor.Undo();
        // Putting each text in front makes entry 0 the start and entry n the text after n steps,
        // whatever merged.
        undone.prepend(editor.Text());
    }
    if (editor.Text() != "start\ntext")
        fail("undoing all gave " + editor.Text());
    for (qsizetype step = 1; editor.History.CanRedo(); ++step) {
        editor.Redo();
        if (editor.Text() != undone.at(step))
            fail(QStringLiteral("redo %1 differs").arg(step));
    }
    if (editor.Text() != end)
        fail("redoing all gave " + editor.Text());
}

void tst_UndoHistory::aCutIsUndoneAndRedoneAsItsPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("pieceSize");
    const QString latin1 = QStringLiteral("caf\u00e9 na\u00efve\n").repeated(2000);
    const QString wide = QStringLiteral("\u4e2d\u6587 \U0001F600\n").repeated(2000);
    // Tried with the size a new buffer uses and with tiny pieces, which make the cut run over far
    // more of them.
    for (const qsizetype pieceSize : {TextBuffer().PieceSize(), qsizetype(5)}) {
        QTest::addRow("Latin-1, pieces of %lld", qlonglong(pieceSize)) << latin1 << pieceSize;
        QTest::addRow("UTF-16, pieces of %lld", qlonglong(pieceSize)) << wide << pieceSize;
        // The range cut, 3 to 15003, starts in the Latin-1 part and ends in the part that needs
        // two bytes a character.
        QTest::addRow("both, pieces of %lld", qlonglong(pieceSize))
            << latin1.left(9000) + wide.left(9000) + latin1.left(9000) << pieceSize;
    }
}

void tst_UndoHistory::aCutIsUndoneAndRedoneAsItsPieces() {
    QFETCH(QString, text);
    QFETCH(qsizetype, pieceSize);
    Editor editor;
    editor.Buffer = TextBuffer(text, pieceSize);
    editor.Select(3, 15003);
    // Ten characters, with a line break and an arrow outside Latin-1, so the replacement also
    // brings a line and a width of its own.
    const TextSlice inserted(u"new\ntext \u2192");
    editor.Replace(3, 15000, inserted);
    const QString after = text.left(3) + inserted.Text() + text.mid(15003);
    QCOMPARE(editor.Text(), after);
    QList<std::tuple<qsizetype, QString, QString>> seen;
    // The report gives just the length of what was put in; the text itself is read from the
    // buffer, which already holds it.
    editor.History.AppliedSlices = [&](const SliceChange& change, qsizetype inserted) {
        // The inserted text's nodes went into the buffer: the report keeps none of them.
        QVERIFY(change.Inserted.IsEmpty());
        seen.append({change.Position, change.Removed.Text(),
                     editor.Buffer.Text(change.Position, inserted)});
    };
    editor.Undo();
    QCOMPARE(editor.Text(), text);
    QCOMPARE(editor.Selection, (CaretSelection{3, 15003}));
    // The line count is checked apart from the text, to show that it came back with the breaks.
    QCOMPARE(editor.Buffer.LineCount(), text.count(u'\n') + 1);
    editor.Redo();
    QCOMPARE(editor.Text(), after);
    // A caret at 13, behind the ten new characters.
    QCOMPARE(editor.Selection, (CaretSelection{3 + inserted.Length(), 3 + inserted.Length()}));
    const QList<std::tuple<qsizetype, QString, QString>> expected = {
        {3, inserted.Text(), text.mid(3, 15000)}, {3, text.mid(3, 15000), inserted.Text()}};
    QCOMPARE(seen, expected);
    QRandomGenerator random(31);
    const QString problem = BufferModel::Difference(editor.Buffer, after, random);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_UndoHistory::aReplaceEachIsToldAsMadeOrAsTheSpanItChanged_data() {
    QTest::addColumn<int>("observer"); // 0: of replace-eachs, 1: of slices, 2: of texts
    QTest::newRow("an observer of replace-eachs") << 0;
    QTest::newRow("an observer of slices only") << 1;
    QTest::newRow("an observer of texts only") << 2;
}

// Each observer, replaying what it is told onto a copy, keeps the copy equal to the text: the
// span from the first hit to the end of the last, with the texts it held, where it cannot take
// the change as made.
void tst_UndoHistory::aReplaceEachIsToldAsMadeOrAsTheSpanItChanged() {
    QFETCH(int, observer);
    const QString start = QStringLiteral("a Cat, a cAT; the end");
    Editor editor(start);
    // The hits are "Cat" at 2 and "cAT" at 9. With two characters in place of three the second
    // then stands at 8, and the undo has to give each back in its own case.
    editor.ReplaceEach("cat", u"\u00e9\u4e00"_qs, true);
    // Taken after the replacement, so the copy has only the undo and the redo to follow.
    QString copy = editor.Text();
    int told = 0;
    if (observer == 0)
        editor.History.AppliedEach = [&](const ReplaceEachChange& change) {
            const qsizetype each = change.Removed.Each();
            const std::vector<qint64> positions = change.Hits.Positions(each);
            // From the last hit to the first, so that a change of length does not move the hits
            // still to be done.
            for (size_t i = positions.size(); i-- > 0;)
                copy.replace(positions[i], each,
                             change.Inserted.At(qsizetype(i)).Visit([](auto text) {
                                 return text.toString();
                             }));
            ++told;
        };
    if (observer == 1)
        editor.History.AppliedSlices = [&](const SliceChange& change, qsizetype inserted) {
            // The undo comes as one change over the span: from 2 on, eight characters go and the
            // ten of "Cat, a cAT" come.
            copy.replace(change.Position, change.Removed.Length(),
                         editor.Text().mid(change.Position, inserted));
            ++told;
        };
    if (observer == 2)
        editor.History.Applied = [&](const TextChange& change) {
            QCOMPARE(copy.mid(change.Position, change.Removed.size()), change.Removed);
            copy.replace(change.Position, change.Removed.size(), change.Inserted);
            ++told;
        };
    editor.Undo();
    QCOMPARE(copy, start);
    QCOMPARE(editor.Text(), start);
    editor.Redo();
    QCOMPARE(copy, editor.Text());
    // One report for the undo and one for the redo, not one for each hit.
    QCOMPARE(told, 2);
}

void tst_UndoHistory::withoutAnObserverOfSlicesAppliedGetsTheirTexts() {
    Editor editor("one two three");
    editor.Replace(4, 3, TextSlice(u"2"));
    QList<std::tuple<qsizetype, QString, QString>> seen;
    // The change was recorded as slices, but only this observer is set, so it has to be told in
    // texts.
    editor.History.Applied = [&](const TextChange& change) {
        seen.append({change.Position, change.Removed, change.Inserted});
    };
    editor.Undo();
    editor.Redo();
    const QList<std::tuple<qsizetype, QString, QString>> expected = {{4, "2", "two"},
                                                                     {4, "two", "2"}};
    QCOMPARE(seen, expected);
}

// Typing and erasing merge by extending the texts they recorded; a change of slices has none
// to extend, so it stands alone, though a group takes it in.
void tst_UndoHistory::aChangeOfSlicesNeverMerges() {
    Editor editor("abc");
    editor.MoveCaret(3);
    editor.Type("de");
    // Recorded as typing and right behind the e, and still a step of its own. The g typed after it
    // cannot join it either.
    editor.Replace(5, 0, TextSlice(u"f"), EditKind::Typing);
    editor.Type("g");
    QCOMPARE(editor.Text(), "abcdefg");
    editor.Undo();
    QCOMPARE(editor.Text(), "abcdef");
    editor.Undo();
    QCOMPARE(editor.Text(), "abcde");
    editor.Undo();
    QCOMPARE(editor.Text(), "abc");
    // Each change keeps the length, so the positions stay those of "abc". One undo takes back
    // slices and texts together.
    editor.History.BeginStep();
    editor.Replace(0, 1, TextSlice(u"A"));
    editor.Change(1, 1, "B", EditKind::Command);
    editor.Replace(2, 1, TextSlice(u"C"));
    editor.History.EndStep();
    QCOMPARE(editor.Text(), "ABC");
    editor.Undo();
    QCOMPARE(editor.Text(), "abc");
    editor.Redo();
    QCOMPARE(editor.Text(), "ABC");
}

void tst_UndoHistory::randomHistoriesOfSlicesOfBothWidthsReturnEveryState_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qsizetype>("pieceSize");
    QTest::addColumn<bool>("slicesKept"); // by an observer, so that the history's are shared
    QTest::newRow("seed 41") << 41u << TextBuffer().PieceSize() << false;
    QTest::newRow("seed 42, small pieces") << 42u << qsizetype(5) << false;
    QTest::newRow("seed 43, tiny pieces") << 43u << qsizetype(2) << false;
    QTest::newRow("seed 44, slices kept") << 44u << TextBuffer().PieceSize() << true;
    QTest::newRow("seed 45, small pieces, slices kept") << 45u << qsizetype(5) << true;
}

// As above, with ranges cut out, slices put in and every occurrence of a term replaced, in text
// of one-byte and two-byte pieces that every few edits turns from one to the other.
void tst_UndoHistory::randomHistoriesOfSlicesOfBothWidthsReturnEveryState() {
    QFETCH(quint32, seed);
    QFETCH(qsizetype, pieceSize);
    QFETCH(bool, slicesKept);
    QRandomGenerator random(seed);
    const QStringList latin1 = {"a", u"\u00e9"_qs, "\n", " "};
    const QStringList wide = {u"\u4e2d"_qs, QString::fromUcs4(U"\U0001F600"), u"\u2192"_qs};
    QString start = BufferModel::RandomText(random, latin1, 3000);
    start.detach(); // the buffer's alone, so that it is narrowed
    Editor editor;
    editor.Buffer = TextBuffer(start, pieceSize);
    // Slices cut earlier, to be pasted again; the six latest are kept.
    QList<TextSlice> slices;
    QStringList done;
    const auto fail = [&](const QString& problem) {
        QFAIL(qPrintable(problem + " after " + done.join(", ")));
    };
    // What an observer keeps of the slices Undo and Redo report must stay as it was told,
    // however the buffer goes on to edit the text it pasted from a kept step.
    QList<std::pair<TextSlice, QString>> kept;
    if (slicesKept)
        editor.History.AppliedSlices = [&](const SliceChange& change, qsizetype) {
            // Keeps the slice beside its text as it read when told, to compare the two later.
            kept.append({change.Removed, change.Removed.Text()});
            if (kept.size() > 6)
                kept.removeFirst();
        };
    for (int i = 0; i < 800; ++i) {
        // As in the test of texts, a branch that cannot run passes its number on: 5 and 6 with no
        // slices yet put in new text, and 12 at the end of the text redoes a step if there is one.
        const int kind = random.bounded(13);
        const qsizetype length = editor.Buffer.Length();
        const qsizetype at = random.bounded(length + 1);
        // Up to 399 characters, cut short at the end of the text; a count of 0 makes the edit a
        // plain insertion.
        const qsizetype count = std::min<qsizetype>(random.bounded(400), length - at);
        if (kind < 3) {
            editor.MoveCaret(at);
            // Of the three numbers that type, one takes characters outside Latin-1 and two take
            // those within it.
            const QString text = BufferModel::RandomText(random, kind == 0 ? wide : latin1, 1);
            editor.Type(text);
            done << QStringLiteral("type %1 at %2").arg(text).arg(at);
        } else if (kind < 5) {
            // Read before the range goes. The slice outlives the cut and may be pasted several
            // times.
            slices.append(editor.Buffer.Slice(at, count));
            editor.Replace(at, count, TextSlice());
            done << QStringLiteral("cut (%1, %2)").arg(at).arg(count);
        } else if (kind < 7 && !slices.isEmpty()) {
            // The slice stays in the list after it is pasted, so later edits of the buffer must
            // not reach into it.
            editor.Replace(at, count, slices.at(random.bounded(slices.size())));
            done << QStringLiteral("paste over (%1, %2)").arg(at).arg(count);
        } else if (kind < 8) {
            const QString text = BufferModel::RandomText(random, latin1 + wide, 30);
            editor.Replace(at, count, TextSlice(text));
            done << QStringLiteral("replace (%1, %2)").arg(at).arg(count);
        } else if (kind == 12 && at < length) {
            // A term of the text, replaced by one of the other width: every hit, and its undo,
            // crosses between one-byte and two-byte text.
            const QString term = editor.Buffer.Text(at, std::min<qsizetype>(length - at, 2));
            // One character above U+00FF is enough to make the term wide.
            const bool wideTerm =
                std::any_of(term.begin(), term.end(), [](QChar c) { return c.unicode() > 0xFF; });
            const QString replacement =
                BufferModel::RandomText(random, wideTerm ? latin1 : wide, random.bounded(3));
            const bool ignoringCase = random.bounded(2) == 1;
            // There is at least one hit: the place the term was read from, or one that overlaps
            // it.
            const qsizetype hits = editor.ReplaceEach(term, replacement, ignoringCase);
            done << QStringLiteral("replace each of %1 hits of %2 by %3%4")
                        .arg(hits)
                        .arg(term, replacement, ignoringCase ? " ignoring case" : "");
        } else if (kind < 10 && editor.History.CanUndo()) {
            editor.Undo();
            done << QStringLiteral("undo");
        } else if (editor.History.CanRedo()) {
            editor.Redo();
            done << QStringLiteral("redo");
        }
        if (slices.size() > 6)
            slices.removeFirst();
        // Checked after each edit, so that a fault is reported with the step that made it as the
        // last in the list.
        if (const QString fault = editor.Buffer.StructureFault(); !fault.isEmpty())
            return fail(QStringLiteral("in the tree, ") + fault);
        for (const auto& [slice, text] : kept)
            if (slice.Text() != text)
                return fail(QStringLiteral("a slice an observer kept changed"));
    }
    const QString end = editor.Text();
    QStringList undone{end};
    while (editor.History.CanUndo()) {
        editor.Undo();
        undone.prepend(editor.Text());
    }
    if (editor.Text() != start)
        fail(QStringLiteral("undoing all did not give the start"));
    // The comparisons get a generator of their own, so their draws do not depend on how many the
    // edits took.
    QRandomGenerator check(seed);
    if (const QString problem = BufferModel::Difference(editor.Buffer, start, check);
        !problem.isEmpty())
        fail(problem);
    // Redos left over from the edits, if any, lie beyond the end.
    for (qsizetype step = 1; step < undone.size(); ++step) {
        editor.Redo();
        if (editor.Text() != undone.at(step))
            fail(QStringLiteral("redo %1 differs").arg(step));
    }
    // Some kept slices come from the undos and redos since the last edit, which the loop over the
    // edits did not compare.
    for (const auto& [slice, text] : kept)
        if (slice.Text() != text)
            return fail(QStringLiteral("a slice an observer kept changed"));
    if (const QString problem = BufferModel::Difference(editor.Buffer, end, check);
        !problem.isEmpty())
        fail(problem);
}

// Buffer and history need no widgets, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_UndoHistory)
#include "tst_UndoHistory.moc"
