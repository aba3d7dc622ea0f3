#include "ViewFixture.h"

#include <QInputMethodEvent>
#include <QTextCharFormat>

class tst_TextViewInput : public QObject {
    Q_OBJECT
    ViewFixture f;

    void Send(QInputMethodEvent& event) { QApplication::sendEvent(f.View.get(), &event); }
    void Compose(const QString& preedit) {
        QTextCharFormat underline;
        underline.setFontUnderline(true);
        QInputMethodEvent event(preedit,
                                {{QInputMethodEvent::TextFormat, 0, int(preedit.size()), underline},
                                 {QInputMethodEvent::Cursor, int(preedit.size()), 1, QVariant()}});
        Send(event);
    }
    void Commit(const QString& text, int replaceFrom = 0, int replaceLength = 0) {
        QInputMethodEvent event;
        event.setCommitString(text, replaceFrom, replaceLength);
        Send(event);
    }
    QVariant Query(Qt::InputMethodQuery query) { return f.View->inputMethodQuery(query); }

private Q_SLOTS:
    void aPreeditIsShownAtTheCaretButNotInTheText();
    void aCommitInsertsAtTheCaret();
    void aCommitReplacesTheSelection();
    void composingOverASelectionReplacesIt();
    void aCommitMayReplaceTextBeforeTheCaret();
    void theInputMethodLearnsTheCaretAndItsSurroundings_data();
    void theInputMethodLearnsTheCaretAndItsSurroundings();
    void theCursorRectangleIsTheCaret();
    void theSurroundingsOfAHugeLineAreAWindowOfIt();
};

void tst_TextViewInput::aPreeditIsShownAtTheCaretButNotInTheText() {
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    const int before = f.View->CaretRect().x();
    const QImage plain = f.View->viewport()->grab().toImage();
    Compose(QStringLiteral("xyz"));
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
    QVERIFY(f.View->CaretRect().x() > before);
    QVERIFY(f.View->viewport()->grab().toImage() != plain);
    Compose(QString());
    QCOMPARE(f.View->CaretRect().x(), before);
}

void tst_TextViewInput::aCommitInsertsAtTheCaret() {
    QVERIFY(f.Show(QStringLiteral("ab")));
    f.View->SetSelection(1, 1);
    Compose(QStringLiteral("e"));
    Commit(QStringLiteral("\u00e9"));
    QCOMPARE(f.View->Text(), QStringLiteral("a\u00e9b"));
    QCOMPARE(f.View->Caret(), 2);
    QTest::keyClicks(f.View.get(), QStringLiteral("c"));
    // Composed characters are typing like any other.
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("ab"));
}

void tst_TextViewInput::aCommitReplacesTheSelection() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    f.View->SetSelection(1, 3);
    Commit(QStringLiteral("x"));
    QCOMPARE(f.View->Text(), QStringLiteral("axd"));
    QCOMPARE(f.View->Caret(), 2);
}

void tst_TextViewInput::composingOverASelectionReplacesIt() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    f.View->SetSelection(1, 3);
    Compose(QStringLiteral("e"));
    QCOMPARE(f.View->Text(), QStringLiteral("ad"));
    Commit(QStringLiteral("\u00e9"));
    QCOMPARE(f.View->Text(), QStringLiteral("a\u00e9d"));
    QTest::keyClick(f.View.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.View->Text(), QStringLiteral("abcd"));
}

void tst_TextViewInput::aCommitMayReplaceTextBeforeTheCaret() {
    QVERIFY(f.Show(QStringLiteral("abcd")));
    f.View->SetSelection(3, 3);
    Commit(QStringLiteral("XY"), -2, 2);
    QCOMPARE(f.View->Text(), QStringLiteral("aXYd"));
    QCOMPARE(f.View->Caret(), 3);
}

void tst_TextViewInput::theInputMethodLearnsTheCaretAndItsSurroundings_data() {
    QTest::addColumn<int>("query");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("enabled") << int(Qt::ImEnabled) << QVariant(true);
    QTest::newRow("surrounding text") << int(Qt::ImSurroundingText) << QVariant("two three");
    QTest::newRow("cursor position") << int(Qt::ImCursorPosition) << QVariant(6);
    QTest::newRow("anchor position") << int(Qt::ImAnchorPosition) << QVariant(4);
    QTest::newRow("current selection") << int(Qt::ImCurrentSelection) << QVariant("th");
    QTest::newRow("absolute position") << int(Qt::ImAbsolutePosition) << QVariant(qsizetype(10));
    QTest::newRow("text before") << int(Qt::ImTextBeforeCursor) << QVariant("two th");
    QTest::newRow("text after") << int(Qt::ImTextAfterCursor) << QVariant("ree");
}

void tst_TextViewInput::theInputMethodLearnsTheCaretAndItsSurroundings() {
    QFETCH(int, query);
    QFETCH(QVariant, expected);
    QVERIFY(f.Show(QStringLiteral("one\ntwo three\nfour")));
    f.View->SetSelection(8, 10);
    QCOMPARE(Query(Qt::InputMethodQuery(query)), expected);
}

void tst_TextViewInput::theCursorRectangleIsTheCaret() {
    QVERIFY(f.Show(NumberedLines(10)));
    f.View->SetSelection(20, 20);
    const QRect caret = f.View->CaretRect();
    QVERIFY(!caret.isEmpty());
    QCOMPARE(Query(Qt::ImCursorRectangle).toRect(), caret.translated(f.View->viewport()->pos()));
}

void tst_TextViewInput::theSurroundingsOfAHugeLineAreAWindowOfIt() {
    const QString line = LongLine(10 * 1000 * 1000);
    QVERIFY(f.Show(line));
    const qsizetype middle = line.size() / 2;
    f.View->SetSelection(middle, middle);
    const QString around = Query(Qt::ImSurroundingText).toString();
    const int at = Query(Qt::ImCursorPosition).toInt();
    QVERIFY(around.size() < 4096);
    QCOMPARE(around.left(at), line.mid(middle - at, at));
    QCOMPARE(around.mid(at), line.mid(middle, around.size() - at));
}

QTEST_MAIN(tst_TextViewInput)
#include "tst_TextViewInput.moc"
