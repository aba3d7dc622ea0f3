/*
 * Drives an EditSession through a small recording wrapper and compares the text, the selection and
 * the undo state after each edit. The wrapper loads a buffer in small pieces, supplies a clock
 * that moves only when a test moves it, and copies each reported change into a list. Tests that
 * read that list check the undo path as well as the edit path, since undoing is reported through
 * the same callback. The table-driven tests come in pairs: the slot ending in _data fills the
 * rows, and its partner runs once for each row.
 */
#include "text/EditSession.h"

#include <QTest>

#include <vector>

namespace {

// A change as reported, with its texts copied out of the report.
struct Reported {
    qsizetype Position = 0;
    QString Removed;
    QString Inserted;
    qsizetype FirstLine = 0;
    qsizetype RemovedLines = 0;
    qsizetype InsertedLines = 0;
    // The selection before the edit, as the report itself gives it.
    CaretSelection Before;
    // Read from the session while the report is being made, not taken from the report, so it shows
    // whether the caret has already moved by then.
    CaretSelection After;
};

// A session on its own clock, by default in small pieces so that edits cross piece boundaries,
// recording every change it reports.
struct Session {
    EditSession Edit;
    // The time the session sees. It stands still unless a test adds to it, so edits in a row count
    // as made without a pause.
    qint64 Now = 0;
    std::vector<Reported> Changes;

    // Both callbacks capture this object's address, so a Session must stay where it was
    // constructed and must not be copied or moved.
    explicit Session(const QString& text = {}, qsizetype pieceSize = 4) {
        Edit.SetBuffer(TextBuffer(text, pieceSize));
        Edit.SetClock([this] { return Now; });
        Edit.Changed = [this](const BufferEdit& change) {
            // Exactly one of the two forms is set: plain strings in Texts, or slices in Slices. A
            // failed check returns from this callback only, so the change is then missing from the
            // list while the test goes on.
            QCOMPARE(change.Texts == nullptr, change.Slices != nullptr);
            const QString removed =
                change.Texts ? change.Texts->Removed : change.Slices->Removed.Text();
            // The new text has three possible sources: the strings, the buffer itself when the
            // report says the text is to be read there, or the inserted slice.
            const QString inserted = change.Texts ? change.Texts->Inserted
                                     : change.InsertedInBuffer()
                                         ? Edit.Buffer().Text(change.Position, change.Inserted)
                                         : change.Slices->Inserted.Text();
            QCOMPARE(removed.size(), change.Removed);
            QCOMPARE(inserted.size(), change.Inserted);
            // Holds only if the buffer already contains the new text when the change is reported;
            // a report made before the edit would fail here.
            QCOMPARE(Edit.Buffer().Text(change.Position, change.Inserted), inserted);
            Changes.push_back({change.Position, removed, inserted, change.FirstLine,
                               change.RemovedLines, change.InsertedLines, change.Before,
                               CaretSelection{Edit.Anchor(), Edit.Caret()}});
        };
    }
    // Sends each UTF-16 unit as an edit of its own, as keystrokes would come, so any joining into
    // one undo step is the session's work. A surrogate pair would be split into two edits.
    void Type(const QString& text) {
        for (QChar c : text)
            Edit.ReplaceSelection(QString(c), EditKind::Typing);
    }
    QString Text() const { return Edit.Buffer().Text(); }
    CaretSelection Selection() const { return {Edit.Anchor(), Edit.Caret()}; }
};

// An empty selection: anchor and caret at the same place.
CaretSelection At(qsizetype caret) {
    return {caret, caret};
}

} // namespace
// QTest stores the values of a data table as QVariant, so both types must be known to the
// meta-type system before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(CaretSelection)
Q_DECLARE_METATYPE(EditSession::EraseUnit)

namespace QTest {
// Lets a failed QCOMPARE print both selections. The anchor comes first, so one made backwards from
// 11 to 6 reads "11..6".
template <> char* toString(const CaretSelection& selection) {
    const QByteArray text =
        QByteArray::number(selection.Anchor) + ".." + QByteArray::number(selection.Caret);
    // QTest frees the returned string with delete[], so it must be a copy from qstrdup and not the
    // byte array's own data.
    return qstrdup(text.constData());
}
} // namespace QTest

// The edit session without a widget: what the text becomes, where the caret and the selection
// land, what each undo step holds, and what is reported to the view.
class tst_EditSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aRunOfTypingIsUndoneAndRedoneAsOneStep();
    void aPauseALineBreakOrACaretMoveEndsARunOfTyping();
    void replacingTheSelectionPutsTheCaretAfterTheNewTextAndUndoSelectsItAgain();
    void selectAllAndDeleteIsUndoneWithTheWholeTextSelected();
    void theSelectionEndsMoveWithTheTextAroundThem_data();
    void theSelectionEndsMoveWithTheTextAroundThem();
    void eachEraseTakesAWholeUnit_data();
    void eachEraseTakesAWholeUnit();
    void walkingByClustersStopsAtEachOneAndBackByCodePoints();
    void walkingByWordsStopsAtEachWordStartAndLineEdge();
    void backspacesAfterAWordErasedGoOnInItsStep();
    void eachChangeIsReportedWithItsLinesAndTheSelectionBeforeIt();
    void undoReportsTheChangesOfAStepInTheOrderItMakesThem();
    void anEditOfTheBufferIsReportedAndUndoneAsOneStep();
    void anEditThatChangesNothingRecordsNothing();
    void settingTheTextStartsTheHistoryAgain();
};

// Six separate edits with the clock standing still make one step, so a single Undo takes all of
// "cdefgh" and leaves nothing to undo.
void tst_EditSession::aRunOfTypingIsUndoneAndRedoneAsOneStep() {
    Session session(u"ab"_qs);
    session.Edit.SetSelection(2, 2);
    session.Type(u"cdefgh"_qs);
    QCOMPARE(session.Text(), u"abcdefgh"_qs);
    QCOMPARE(session.Selection(), At(8));
    session.Edit.Undo();
    QCOMPARE(session.Text(), u"ab"_qs);
    QCOMPARE(session.Selection(), At(2));
    QVERIFY(!session.Edit.CanUndo());
    session.Edit.Redo();
    QCOMPARE(session.Text(), u"abcdefgh"_qs);
    QCOMPARE(session.Selection(), At(8));
    QVERIFY(!session.Edit.CanRedo());
}

// Makes four steps, "one", " two\n", "three" and "!", each parted from the one before by a
// different cause, then undoes them one at a time.
void tst_EditSession::aPauseALineBreakOrACaretMoveEndsARunOfTyping() {
    Session session;
    session.Type(u"one"_qs);
    // Exactly the length of the pause, not more: the limit itself already ends the run.
    session.Now += UndoHistory::TypingPause;
    session.Type(u" two\n"_qs);
    session.Type(u"three"_qs);
    session.Edit.MoveCaret(0, false);
    // The caret returns to where it was, so the next letter follows on directly. It is the move
    // that ends the run, not a different place.
    session.Edit.MoveCaret(session.Edit.Buffer().Length(), false);
    session.Type(u"!"_qs);
    const QStringList steps{u"one two\nthree!"_qs, u"one two\nthree"_qs, u"one two\n"_qs, u"one"_qs,
                            QString()};
    // Each text is compared before the Undo that leads to the next one. The last Undo is called on
    // the empty text, when all four steps are already gone.
    for (const QString& step : steps) {
        QCOMPARE(session.Text(), step);
        session.Edit.Undo();
    }
    QVERIFY(!session.Edit.CanUndo());
}

void tst_EditSession::replacingTheSelectionPutsTheCaretAfterTheNewTextAndUndoSelectsItAgain() {
    Session session(u"hello world"_qs);
    // Selected backwards: the caret at the start.
    QVERIFY(session.Edit.SetSelection(11, 6));
    // The selected text reads forwards although the anchor lies after the caret.
    QCOMPARE(session.Edit.SelText(), u"world"_qs);
    session.Edit.ReplaceSelection(u"there, all"_qs);
    QCOMPARE(session.Text(), u"hello there, all"_qs);
    // Six characters of "hello " are kept and ten are put in, so the caret lands at 16.
    QCOMPARE(session.Selection(), At(16));
    QVERIFY(session.Edit.Undo());
    QCOMPARE(session.Text(), u"hello world"_qs);
    // The direction is restored too: the anchor is at 11 and the caret at 6, not the other way
    // round.
    QCOMPARE(session.Selection(), (CaretSelection{11, 6}));
    session.Edit.Redo();
    QCOMPARE(session.Text(), u"hello there, all"_qs);
    QCOMPARE(session.Selection(), At(16));
}

void tst_EditSession::selectAllAndDeleteIsUndoneWithTheWholeTextSelected() {
    const QString text = u"line of text\n"_qs.repeated(500);
    Session session(text);
    // A caret position from before the selection was made. Undo must bring back the selection that
    // was erased, not this place.
    session.Edit.MoveCaret(40, false);
    session.Edit.SetSelection(0, text.size());
    // The caret stands at the end of the text, where this unit alone would take nothing. A
    // selection is erased whole, whatever unit is asked for.
    QVERIFY(session.Edit.Erase(EditSession::EraseUnit::ClusterAfter));
    QVERIFY(session.Edit.Buffer().IsEmpty());
    QCOMPARE(session.Selection(), At(0));
    // Lines are counted by their breaks: 500 repeats of a text with one break each give 500.
    QCOMPARE(session.Changes.back().RemovedLines, 500);
    session.Edit.Undo();
    QCOMPARE(session.Text(), text);
    QCOMPARE(session.Selection(), (CaretSelection{0, text.size()}));
    // The report of an undo describes what the undo does, so the lines removed before now count as
    // inserted.
    QCOMPARE(session.Changes.back().InsertedLines, 500);
}

// Each row replaces a range and names where the selection must land. Ends after the range shift by
// the difference in length: in the first row one character becomes three, so 3..6 becomes 5..8.
void tst_EditSession::theSelectionEndsMoveWithTheTextAroundThem_data() {
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<CaretSelection>("after");
    // "0123456789" with 3..6 selected, the caret at 6.
    QTest::newRow("before it") << qsizetype(1) << qsizetype(1) << u"abc"_qs << CaretSelection{5, 8};
    QTest::newRow("after it") << qsizetype(7) << qsizetype(2) << u"x"_qs << CaretSelection{3, 6};
    // Replaces 2..4 with three characters. The anchor at 3 was inside and goes to the end of the
    // new text, 5; the caret at 6 was after it and shifts by one to 7.
    QTest::newRow("over its start")
        << qsizetype(2) << qsizetype(2) << u"xyz"_qs << CaretSelection{5, 7};
    // An insertion exactly at the caret pushes the caret along, so the selection grows to take in
    // the new text.
    QTest::newRow("at its end") << qsizetype(6) << qsizetype(0) << u"x"_qs << CaretSelection{3, 7};
    // Both ends lie inside the replaced range 2..8, so both go to the end of the new text and the
    // selection becomes empty.
    QTest::newRow("around it") << qsizetype(2) << qsizetype(6) << u"x"_qs << CaretSelection{3, 3};
}

void tst_EditSession::theSelectionEndsMoveWithTheTextAroundThem() {
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, length);
    QFETCH(QString, inserted);
    QFETCH(CaretSelection, after);
    Session session(u"0123456789"_qs);
    session.Edit.SetSelection(3, 6);
    // Edits a range by position, without regard to what is selected; the selection has to be
    // adjusted around it.
    session.Edit.Replace(position, length, inserted);
    QCOMPARE(session.Selection(), after);
    QCOMPARE(session.Changes.back().Before, (CaretSelection{3, 6}));
    QCOMPARE(session.Changes.back().After, after);
    session.Edit.Undo();
    QCOMPARE(session.Text(), u"0123456789"_qs);
    // Undo puts back the selection as it was, rather than shifting the present one. Shifting could
    // not restore the row where both ends fell together.
    QCOMPARE(session.Selection(), (CaretSelection{3, 6}));
}

void tst_EditSession::eachEraseTakesAWholeUnit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<EditSession::EraseUnit>("unit");
    QTest::addColumn<QString>("left");
    QTest::addColumn<qsizetype>("caretAfter");
    using enum EditSession::EraseUnit;
    // Two UTF-16 units long. Positions count units, so after "a" the pair covers 1 to 3.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("Backspace takes a surrogate pair whole")
        << u"a"_qs + pair + u"b"_qs << qsizetype(3) << CodePointBefore << u"ab"_qs << qsizetype(1);
    QTest::newRow("Delete takes a surrogate pair whole")
        << u"a"_qs + pair + u"b"_qs << qsizetype(1) << ClusterAfter << u"ab"_qs << qsizetype(1);
    // Deleting backwards works by code point: the accent goes and its letter stays, with the caret
    // after the letter.
    QTest::newRow("Backspace takes a combining mark alone")
        << u"xe\u0301y"_qs << qsizetype(3) << CodePointBefore << u"xey"_qs << qsizetype(2);
    // Deleting forwards works by cluster: from 1 it takes the letter and both marks, three units
    // in all.
    QTest::newRow("Delete takes a letter with its marks")
        << u"xe\u0301\u0323y"_qs << qsizetype(1) << ClusterAfter << u"xy"_qs << qsizetype(1);
    QTest::newRow("Delete at a line's end takes its one line break")
        << u"ab\ncd"_qs << qsizetype(2) << ClusterAfter << u"abcd"_qs << qsizetype(2);
    QTest::newRow("Backspace at a line's start joins it to the line before")
        << u"ab\ncd"_qs << qsizetype(3) << CodePointBefore << u"abcd"_qs << qsizetype(2);
    QTest::newRow("Backspace at the start takes nothing")
        << u"ab"_qs << qsizetype(0) << CodePointBefore << u"ab"_qs << qsizetype(0);
    QTest::newRow("Delete at the end takes nothing")
        << u"ab"_qs << qsizetype(2) << ClusterAfter << u"ab"_qs << qsizetype(2);
    // From 6, before the last letter, it goes back to the word's start at 4 and takes only "tw";
    // the rest of the word stays.
    QTest::newRow("Ctrl+Backspace takes back to the word's start")
        << u"one two"_qs << qsizetype(6) << WordBefore << u"one o"_qs << qsizetype(4);
    // From 1 it runs to the next word at 4, so "ne" goes together with the blank after it.
    QTest::newRow("Ctrl+Delete takes up to the next word's start")
        << u"one two"_qs << qsizetype(1) << WordAfter << u"otwo"_qs << qsizetype(1);
}

void tst_EditSession::eachEraseTakesAWholeUnit() {
    QFETCH(QString, text);
    QFETCH(qsizetype, caret);
    QFETCH(EditSession::EraseUnit, unit);
    QFETCH(QString, left);
    QFETCH(qsizetype, caretAfter);
    Session session(text);
    session.Edit.MoveCaret(caret, false);
    session.Edit.Erase(unit);
    QCOMPARE(session.Text(), left);
    QCOMPARE(session.Selection(), At(caretAfter));
    // A step is recorded only when something was erased. In the rows that take nothing, the Undo
    // below must leave the text as it is.
    QCOMPARE(session.Edit.CanUndo(), left != text);
    session.Edit.Undo();
    QCOMPARE(session.Text(), text);
}

void tst_EditSession::walkingByClustersStopsAtEachOneAndBackByCodePoints() {
    // A letter, a surrogate pair, a letter with two marks, a line break, a letter. Each walk is
    // bounded, so that one stuck fails rather than hangs.
    Session session(u"a"_qs + QString::fromUcs4(U"\U0001F600") + u"e\u0301\u0323\nb"_qs);
    QList<qsizetype> forward{0};
    for (qsizetype at = 0; at < session.Edit.Buffer().Length() && forward.size() < 20;)
        forward.append(at = session.Edit.NextGrapheme(at));
    // The letter with its two marks is crossed in one step, from 3 to 6, and so is the pair, from
    // 1 to 3.
    QCOMPARE(forward, (QList<qsizetype>{0, 1, 3, 6, 7, 8}));
    QList<qsizetype> backward{8};
    for (qsizetype at = 8; at > 0 && backward.size() < 20;)
        backward.append(at = session.Edit.PreviousCodePoint(at));
    // Going back, each mark is a stop of its own, at 5 and 4, but 2 is missing: it lies inside the
    // surrogate pair.
    QCOMPARE(backward, (QList<qsizetype>{8, 7, 6, 5, 4, 3, 1, 0}));
}

void tst_EditSession::walkingByWordsStopsAtEachWordStartAndLineEdge() {
    Session session(u"one two\nthree four"_qs);
    const qsizetype length = session.Edit.Buffer().Length();
    QList<qsizetype> forward{0};
    for (qsizetype at = 0; at < length && forward.size() < 20;)
        forward.append(at = session.Edit.WordNeighbour(at, true));
    // 4, 8 and 14 are word starts; 7 is the end of the first line, before its break, and 18 the
    // end of the text.
    QCOMPARE(forward, (QList<qsizetype>{0, 4, 7, 8, 14, 18}));
    QList<qsizetype> backward{length};
    for (qsizetype at = length; at > 0 && backward.size() < 20;)
        backward.append(at = session.Edit.WordNeighbour(at, false));
    QCOMPARE(backward, (QList<qsizetype>{18, 14, 8, 7, 4, 0}));
    // What a double click inside a word selects.
    QCOMPARE(session.Edit.WordAround(5), (std::pair<qsizetype, qsizetype>(4, 7)));
}

void tst_EditSession::backspacesAfterAWordErasedGoOnInItsStep() {
    // Pieces longer than the word: a longer removal is kept as slices, which never merge.
    Session session(u"one two three"_qs, 64);
    // Erasing the word takes 8 to 13; the two backspaces then take the blank and the "o", leaving
    // the caret at 6.
    session.Edit.MoveCaret(13, false);
    session.Edit.Erase(EditSession::EraseUnit::WordBefore);
    session.Edit.Erase(EditSession::EraseUnit::CodePointBefore);
    session.Edit.Erase(EditSession::EraseUnit::CodePointBefore);
    QCOMPARE(session.Text(), u"one tw"_qs);
    QCOMPARE(session.Selection(), At(6));
    session.Edit.Undo();
    QCOMPARE(session.Text(), u"one two three"_qs);
    // The word erased comes back selected, as a selection erased does.
    QCOMPARE(session.Selection(), (CaretSelection{13, 8}));
    QVERIFY(!session.Edit.CanUndo());
}

void tst_EditSession::eachChangeIsReportedWithItsLinesAndTheSelectionBeforeIt() {
    Session session(u"ab\ncd\nef"_qs);
    session.Edit.SetSelection(1, 7);
    session.Edit.ReplaceSelection(u"X\nY"_qs);
    QCOMPARE(session.Text(), u"aX\nYf"_qs);
    // Replacing a selection is one change, not a removal followed by an insertion.
    QCOMPARE(session.Changes.size(), size_t(1));
    const Reported& change = session.Changes.back();
    QCOMPARE(change.Position, 1);
    QCOMPARE(change.Removed, u"b\ncd\ne"_qs);
    QCOMPARE(change.Inserted, u"X\nY"_qs);
    // Lines count from 0, and this is the line where the change begins. The removed text holds two
    // breaks and the new one a single break.
    QCOMPARE(change.FirstLine, 0);
    QCOMPARE(change.RemovedLines, 2);
    QCOMPARE(change.InsertedLines, 1);
    QCOMPARE(change.Before, (CaretSelection{1, 7}));
    QCOMPARE(change.After, At(4));
    // Moving the caret is no change of the text.
    session.Edit.MoveCaret(0, false);
    QCOMPARE(session.Changes.size(), size_t(1));
}

void tst_EditSession::undoReportsTheChangesOfAStepInTheOrderItMakesThem() {
    Session session(u"0123456789"_qs);
    // Edits between BeginStep and EndStep share one undo step even when they are far apart.
    session.Edit.BeginStep();
    session.Edit.Replace(1, 1, u"a"_qs);
    session.Edit.Replace(8, 1, u"b\nc"_qs);
    session.Edit.EndStep();
    // Drops the reports of the edits themselves, so that only those of the undo are counted below.
    session.Changes.clear();
    session.Edit.Undo();
    QCOMPARE(session.Text(), u"0123456789"_qs);
    QCOMPARE(session.Changes.size(), size_t(2));
    // The later edit is taken back first. Its report lists as removed what the edit had inserted,
    // break included.
    QCOMPARE(session.Changes[0].Position, 8);
    QCOMPARE(session.Changes[0].Removed, u"b\nc"_qs);
    QCOMPARE(session.Changes[0].RemovedLines, 1);
    QCOMPARE(session.Changes[1].Position, 1);
    QCOMPARE(session.Changes[1].Inserted, u"1"_qs);
    QCOMPARE(session.Changes[1].RemovedLines, 0);
}

void tst_EditSession::anEditOfTheBufferIsReportedAndUndoneAsOneStep() {
    Session session(u"cat and cat"_qs);
    session.Edit.SetSelection(4, 7);
    // The callback changes the buffer directly and returns a description of what it did, from
    // which the session records the step and makes the report.
    session.Edit.EditBuffer([](TextBuffer& buffer) -> std::optional<SliceChange> {
        // The initialisers run from left to right: Cut empties the buffer and hands over the old
        // text as a slice, which the step keeps for undo.
        SliceChange change{0, buffer.Cut(0, buffer.Length()), TextSlice(u"dog\nand dog"_qs)};
        // What is pasted must be what the change names as inserted; the recorder compares the
        // reported text with the buffer.
        buffer.Paste(0, change.Inserted);
        return change;
    });
    QCOMPARE(session.Text(), u"dog\nand dog"_qs);
    QCOMPARE(session.Changes.size(), size_t(1));
    QCOMPARE(session.Changes.back().Removed, u"cat and cat"_qs);
    QCOMPARE(session.Changes.back().InsertedLines, 1);
    // The selection was inside what the edit replaced: it goes after the new text.
    QCOMPARE(session.Selection(), At(11));
    session.Edit.Undo();
    QCOMPARE(session.Text(), u"cat and cat"_qs);
    QCOMPARE(session.Selection(), (CaretSelection{4, 7}));
    QCOMPARE(session.Changes.back().RemovedLines, 1);
    session.Edit.Redo();
    QCOMPARE(session.Text(), u"dog\nand dog"_qs);
}

void tst_EditSession::anEditThatChangesNothingRecordsNothing() {
    Session session(u"text"_qs);
    // An empty optional says that the callback left the buffer alone.
    session.Edit.EditBuffer([](TextBuffer&) { return std::optional<SliceChange>(); });
    session.Edit.Replace(2, 0, QString());
    QVERIFY(session.Changes.empty());
    QVERIFY(!session.Edit.CanUndo());
    // Undo returns false when there is no step to take back.
    QVERIFY(!session.Edit.Undo());
}

void tst_EditSession::settingTheTextStartsTheHistoryAgain() {
    Session session(u"old"_qs);
    session.Type(u"er"_qs);
    session.Edit.SetText(u"new\ntext"_qs);
    QCOMPARE(session.Selection(), At(0));
    QVERIFY(!session.Edit.CanUndo());
    // The two are the typed letters: setting the whole text is not reported as a change.
    QCOMPARE(session.Changes.size(), size_t(2));
    // The line count the next change is measured against is the new text's.
    session.Edit.Replace(3, 1, QString());
    QCOMPARE(session.Changes.back().RemovedLines, 1);
    QCOMPARE(session.Changes.back().FirstLine, 0);
}

// These tests need no window or font, so an application object without a GUI will do. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_EditSession)
#include "tst_EditSession.moc"
