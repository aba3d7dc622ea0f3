/*
 * Checks that a DocumentText keeps in step with a QTextDocument while the document is edited in
 * many ways. One test compares the copy and its folded form with the document after random edits;
 * two others edit the document with its signals blocked, to show when the copy reads the text. The
 * last checks how a term's line breaks are turned into the document's.
 */
#include "search/DocumentText.h"
#include "search/FindRule.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {
QString RandomPiece(QRandomGenerator& random) {
    static const QStringList pieces = {"a",
                                       "B",
                                       "xyz",
                                       "\n",
                                       "Line\nbreak",
                                       QString::fromUtf8("ß"),
                                       QString::fromUtf8("ΣΑΣ"),
                                       QString::fromUtf8("\U00010400"),
                                       QString::fromUtf8("\u00A0"),
                                       "  ",
                                       "\n\n"};
    return pieces.at(random.bounded(pieces.size()));
}
} // namespace

class tst_DocumentText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theCopyFollowsEveryKindOfEdit() {
        QPlainTextEdit edit;
        QTextDocument* document = edit.document();
        // Declared after edit and so destroyed before it and its document.
        DocumentText copy(document);
        QRandomGenerator random(3);
        edit.setPlainText("Some first text\nwith two lines");
        for (int round = 0; round < 3000; ++round) {
            // characterCount includes the final paragraph separator, so length is the last
            // position a cursor may take, and 0 for an empty text.
            const int length = document->characterCount() - 1;
            QTextCursor cursor(document);
            const int at = random.bounded(length + 1);
            switch (random.bounded(8)) {
            case 0:
            case 1:
                cursor.setPosition(at);
                cursor.insertText(RandomPiece(random));
                break;
            case 2:
                cursor.setPosition(at);
                cursor.setPosition(std::min(length, at + random.bounded(6)),
                                   QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                break;
            case 3:
                cursor.setPosition(at);
                cursor.setPosition(random.bounded(length + 1), QTextCursor::KeepAnchor);
                cursor.insertText(RandomPiece(random));
                break;
            case 4:
                document->undo();
                break;
            case 5:
                document->redo();
                break;
            case 6:
                // Qt reports the three insertions as one change when the block ends.
                cursor.beginEditBlock();
                for (int i = 0; i < 3; ++i) {
                    cursor.setPosition(random.bounded(document->characterCount()));
                    cursor.insertText(RandomPiece(random));
                }
                cursor.endEditBlock();
                break;
            case 7:
                // About one round in 160 replaces the whole text, half of the time by nothing.
                if (random.bounded(20) == 0)
                    edit.setPlainText(random.bounded(2) ? QString() : RandomPiece(random));
                break;
            }
            // Reading only now and then lets changes pile up between reads.
            if (random.bounded(3) == 0) {
                // The raw text keeps U+2029 between paragraphs and the no-break space, which
                // toPlainText would turn into a line feed and a space.
                const QString expected = document->toRawText();
                QCOMPARE(copy.Text(), expected);
                QCOMPARE(copy.FoldedText(), CaseFolded(expected));
            }
        }
    }

    void aChangeAsLargeAsTheTextIsCopiedAtOnce() {
        QPlainTextEdit edit;
        DocumentText copy(edit.document());
        edit.setPlainText("loaded\ntext");
        // An edit the copy does not hear of shows whether it read the text at the load.
        edit.document()->blockSignals(true);
        QTextCursor(edit.document()).insertText("unseen ");
        edit.document()->blockSignals(false);
        // Had the copy waited for this call to read, unseen would stand at the front.
        QCOMPARE(copy.Text(), QStringLiteral("loaded\u2029text"));
    }

    void aSmallChangeIsReadWhenTheTextIsNext() {
        QPlainTextEdit edit;
        edit.setPlainText("a long enough text");
        DocumentText copy(edit.document());
        // Brings the copy up to date, so that only x is pending below.
        QCOMPARE(copy.Text(), QStringLiteral("a long enough text"));
        QTextCursor cursor(edit.document());
        cursor.insertText("x");
        edit.document()->blockSignals(true);
        cursor.insertText("y");
        edit.document()->blockSignals(false);
        // The y can only come from a read made at this call; read at the signal, the text would be
        // without it.
        QCOMPARE(copy.Text(), QStringLiteral("xya long enough text"));
    }

    void termsTakeTheDocumentsLineBreaks() {
        // A term with line feeds could not match a copy that holds U+2029 at those places.
        QCOMPARE(InDocumentForm("a\nb\n"), QStringLiteral("a\u2029b\u2029"));
    }
};

QTEST_MAIN(tst_DocumentText)
#include "tst_DocumentText.moc"
