/*
 * Checks what a program sees of a shown text view: the text it holds, the caret and selection
 * after a change, which edits form an undo step, and what its change signals tell. Each test puts
 * its text into the shared fixture with Show and then reads the view through its public methods.
 * Signal spies are made only once the edits that must not count are done. The last test replays
 * the signals onto plain strings, which must end up equal to the view's text.
 */
#include "ViewFixture.h"
#include "search/BufferSearch.h"

#include <QSignalSpy>

class tst_TextViewText : public QObject {
    Q_OBJECT
    ViewFixture f;

private Q_SLOTS:
    void theTextIsKeptAsGiven_data();
    void theTextIsKeptAsGiven();
    void settingTheTextStartsAfresh();
    void replacingTheSelectionLeavesTheCaretAfterIt();
    void aReplacementIsOneUndoStep();
    void aSelectionIsKeptInsideTheText();
    void anEditOfTheWholeBufferIsOneUndoStep();
    void eachChangeSignalReplaysEveryEditOntoACopy();
};

void tst_TextViewText::theTextIsKeptAsGiven_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("carriage return and line feed") << QStringLiteral("a\r\nb\r\n");
    QTest::newRow("no-break space") << QStringLiteral("a\u00a0b");
    QTest::newRow("control characters") << QString::fromUtf16(u"a\u0000b\u0001\u001b");
    // Both characters lie beyond U+FFFF and take two QChars each.
    QTest::newRow("surrogate pairs") << QString::fromUcs4(U"\U0001F600\U00010400");
    QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b");
}

void tst_TextViewText::theTextIsKeptAsGiven() {
    QFETCH(QString, text);
    QVERIFY(f.Show(text));
    // Painted first, so that laying the text out is shown to leave it alone.
    f.Paint();
    QCOMPARE(f.View->Text(), text);
    QCOMPARE(f.View->IsEmpty(), text.isEmpty());
}

void tst_TextViewText::settingTheTextStartsAfresh() {
    QVERIFY(f.Show(QStringLiteral("old")));
    // Gives the view an undo step, which SetText has to drop.
    QTest::keyClicks(f.View.get(), QStringLiteral("x"));
    QSignalSpy changes(f.View.get(), &TextView::Change);
    f.View->SetText(QStringLiteral("new text"));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(f.View->Caret(), 0);
    QCOMPARE(f.View->SelLength(), 0);
    QVERIFY(!f.View->CanUndo());
    QCOMPARE(f.View->TopRow(), RowRef());
}

void tst_TextViewText::replacingTheSelectionLeavesTheCaretAfterIt() {
    QVERIFY(f.Show(QStringLiteral("one two")));
    f.View->SetSelection(4, 7);
    QCOMPARE(f.View->SelText(), QStringLiteral("two"));
    f.View->ReplaceSelection(QStringLiteral("2\n3"));
    QCOMPARE(f.View->Text(), QStringLiteral("one 2\n3"));
    // The start of the selection, 4, plus the three characters put in.
    QCOMPARE(f.View->Caret(), 7);
    QCOMPARE(f.View->SelLength(), 0);
}

void tst_TextViewText::aReplacementIsOneUndoStep() {
    QVERIFY(f.Show(QStringLiteral("one")));
    f.View->SetSelection(3, 3);
    // Both insertions happen at the caret, one right after the other, and still do not merge: one
    // undo takes back the second alone.
    f.View->ReplaceSelection(QStringLiteral(" two"));
    f.View->ReplaceSelection(QStringLiteral(" three"));
    f.View->Undo();
    QCOMPARE(f.View->Text(), QStringLiteral("one two"));
}

void tst_TextViewText::aSelectionIsKeptInsideTheText() {
    QVERIFY(f.Show(QStringLiteral("abc")));
    f.View->SetSelection(-5, 99);
    QCOMPARE(f.View->Anchor(), 0);
    QCOMPARE(f.View->Caret(), 3);
}

void tst_TextViewText::anEditOfTheWholeBufferIsOneUndoStep() {
    QVERIFY(f.Show(NumberedLines(500)));
    // Scrolled and painted before the edit, so that it meets rows shown further down.
    f.View->verticalScrollBar()->setValue(100);
    f.Paint();
    QSignalSpy changes(f.View.get(), &TextView::Change);
    f.View->EditBuffer([](TextBuffer& buffer) {
        return ReplaceAllInBuffer(buffer, u"line", u"row", CaseMode::MatchCase);
    });
    f.Paint();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(f.View->Text(),
             NumberedLines(500).replace(QStringLiteral("line"), QStringLiteral("row")));
    QVERIFY(f.View->Layouts().MatchesText(f.View->Buffer()));
    f.View->Undo();
    f.Paint();
    QCOMPARE(f.View->Text(), NumberedLines(500));
    QVERIFY(f.View->Layouts().MatchesText(f.View->Buffer()));
    // An edit that changes nothing is no step.
    f.View->EditBuffer([](TextBuffer&) { return std::optional<SliceChange>(); });
    // One for the edit and one for its undo; the empty result added none.
    QCOMPARE(changes.size(), 2);
    QVERIFY(!f.View->CanUndo());
}

// Typing, erasing, a large removal, Replace All and their undo and redo, told by the signals:
// the pieces' and the replace-each's together, and the texts', each replay the edits onto a
// copy of the text.
void tst_TextViewText::eachChangeSignalReplaysEveryEditOntoACopy() {
    const QString start = NumberedLines(2000);
    QVERIFY(f.Show(start));
    QString bySlices = start;
    QString byTexts = start;
    connect(f.View.get(), &TextView::SliceChanged, this, [&](const SliceChange& change) {
        bySlices.replace(change.Position, change.Removed.Length(), change.Inserted.Text());
    });
    connect(f.View.get(), &TextView::ReplacedEach, this, [&](const ReplaceEachChange& change) {
        const qsizetype length = change.Removed.Each();
        const std::vector<qint64> positions = change.Hits.Positions(length);
        // Back to front, as the positions are those before the change: in "line line", replacing
        // the hit at 5 leaves the one at 0 in place, while going forwards the second would have
        // slid to 3.
        for (size_t i = positions.size(); i-- > 0;)
            bySlices.replace(
                positions[i], length,
                change.Inserted.At(qsizetype(i)).Visit([](auto text) { return text.toString(); }));
    });
    connect(f.View.get(), &TextView::TextChanged, this, [&](const TextChange& change) {
        // Checks the signal's own account of what was removed. QCOMPARE leaves just the lambda
        // when it fails, so the test runs on, marked as failed.
        QCOMPARE(byTexts.mid(change.Position, change.Removed.size()), change.Removed);
        byTexts.replace(change.Position, change.Removed.size(), change.Inserted);
    });
    f.View->SetSelection(10, 10);
    QTest::keyClicks(f.View.get(), QStringLiteral("typed"));
    QTest::keyClick(f.View.get(), Qt::Key_Backspace);
    // The text is now four characters longer than start, so five stay at the front and eleven at
    // the end.
    f.View->SetSelection(5, start.size() - 7);
    QTest::keyClick(f.View.get(), Qt::Key_Delete);
    f.View->SetSelection(0, 0);
    QTest::keyClicks(f.View.get(), QStringLiteral("line line"));
    f.View->EditBuffer([](TextBuffer& buffer) {
        // The second new character lies outside Latin-1, so one byte a character can no longer
        // hold the text.
        return ReplaceAllInBuffer(buffer, u"line", u"\u00e9\u4e00", CaseMode::MatchCase);
    });
    for (int i = 0; i < 3; ++i)
        f.View->Undo();
    QCOMPARE(bySlices, f.View->Text());
    for (int i = 0; i < 3; ++i)
        f.View->Redo();
    QCOMPARE(bySlices, f.View->Text());
    QCOMPARE(byTexts, f.View->Text());
    // Without this the copies could agree because nothing had changed.
    QVERIFY(f.View->Text() != start);
}

QTEST_MAIN(tst_TextViewText)
#include "tst_TextViewText.moc"
