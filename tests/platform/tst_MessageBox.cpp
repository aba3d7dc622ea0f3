/*
 * Checks how a message box built from a numeric style looks and what it answers, by running it
 * modally and acting on it from zero timers. The data-driven cases hold a style beside the
 * buttons, icon or answer it must give. Run holds the shared sequence: queue the action, enter the
 * box's loop, act, then click the default button if the box is still open. A case therefore ends
 * even when the box ignores a key or a close, and the answer tells which button ended it.
 */
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives real message boxes: each case presses a key or closes the box once it is shown.
class tst_MessageBox : public QObject {
    Q_OBJECT

    // Runs the box, doing `act` on it when it shows, and returns its answer.
    template <typename Act> static int Run(MessageBox& box, Act act) {
        bool acted = false;
        // Queued before exec, which blocks, so the action can only run inside the box's own event
        // loop. The locals captured by reference outlive the timers for the same reason, and box
        // as the context object cancels a pending call when the box is destroyed.
        QTimer::singleShot(0, &box, [&] {
            act(box);
            acted = true;
            // A box that ignored the action is answered with its default button, so the test ends.
            QTimer::singleShot(0, &box, [&] {
                if (box.isVisible())
                    box.defaultButton()->click();
            });
        });
        box.exec();
        // An exec that returned before the action ran gives -1, which is no answer the cases
        // expect.
        return acted ? box.Answer() : -1;
    }

private Q_SLOTS:
    void stylesGiveTheirButtonsAndIcon_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        using B = QMessageBox;
        QTest::newRow("16") << 16 << int(B::Ok) << int(B::Critical);
        QTest::newRow("35") << 35 << int(B::Yes | B::No | B::Cancel) << int(B::Question);
        QTest::newRow("36") << 36 << int(B::Yes | B::No) << int(B::Question);
        QTest::newRow("48") << 48 << int(B::Ok) << int(B::Warning);
        // The icon and the buttons are chosen independently: 52 is 48 + 4, with the Warning of row
        // 48 and the Yes and No of row 36, which is 32 + 4.
        QTest::newRow("52") << 52 << int(B::Yes | B::No) << int(B::Warning);
        QTest::newRow("64") << 64 << int(B::Ok) << int(B::Information);
    }
    void stylesGiveTheirButtonsAndIcon() {
        QFETCH(int, style);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        MessageBox box("text", "title", style);
        QCOMPARE(int(box.standardButtons()), buttons);
        QCOMPARE(int(box.icon()), icon);
        QCOMPARE(box.windowTitle(), QStringLiteral("title"));
    }

    void theFirstButtonIsTheDefault_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        QTest::newRow("OK") << 48 << 1;
        QTest::newRow("Yes/No/Cancel") << 35 << 6;
        QTest::newRow("Yes/No") << 36 << 6;
    }
    void theFirstButtonIsTheDefault() {
        QFETCH(int, style);
        QFETCH(int, answer);
        MessageBox box("text", "title", style);
        QCOMPARE(Run(box, [](MessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }), answer);
    }

    void theSecondButtonIsTheDefaultWhenTheStyleSaysSo_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("answer");
        // Adding 256 moves the default one button on and leaves the buttons alone: 36 + 256 = 292
        // still offers Yes and No, but Return now answers 7 (No) instead of 6 (Yes).
        QTest::newRow("Yes/No") << 36 + 256 << 7;
        QTest::newRow("Yes/No/Cancel") << 35 + 256 << 7;
        QTest::newRow("OK has no second") << 48 + 256 << 1;
    }
    void theSecondButtonIsTheDefaultWhenTheStyleSaysSo() {
        QFETCH(int, style);
        QFETCH(int, answer);
        MessageBox box("text", "title", style);
        QCOMPARE(Run(box, [](MessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }), answer);
    }

    void aYesNoBoxWhoseDefaultIsNoStillNeedsAnAnswer() {
        // Esc and the close box leave it open; Yes is then pressed, so No would tell they did not.
        for (const bool closeBox : {false, true}) {
            MessageBox box("text", "title", 36 + 256);
            bool stayedOpen = false;
            QTimer::singleShot(0, &box, [&] {
                if (closeBox)
                    box.close();
                else
                    QTest::keyClick(&box, Qt::Key_Escape);
                QTimer::singleShot(0, &box, [&] {
                    // Read before the click, since pressing Yes closes the box in either case.
                    stayedOpen = box.isVisible();
                    box.button(QMessageBox::Yes)->click();
                });
            });
            box.exec();
            // Checked only after exec has returned: QVERIFY leaves just the function it stands in,
            // so a failure inside the timer's lambda would skip the click and keep the modal loop
            // running.
            QVERIFY(stayedOpen);
            QCOMPARE(box.Answer(), 6);
        }
    }

    void buttonsGiveTheirAnswers() {
        MessageBox box("text", "title", 35);
        QCOMPARE(Run(box, [](MessageBox& b) { b.button(QMessageBox::No)->click(); }), 7);
        MessageBox other("text", "title", 35);
        QCOMPARE(Run(other, [](MessageBox& b) { b.button(QMessageBox::Cancel)->click(); }), 2);
    }

    void escapeAndCloseOnYesNoCancelAnswerCancel() {
        MessageBox escaped("text", "title", 35);
        // With a Cancel button present, Esc and closing both count as pressing it, hence 2 and not
        // the default's 6.
        QCOMPARE(Run(escaped, [](MessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }), 2);
        MessageBox closed("text", "title", 35);
        QCOMPARE(Run(closed, [](MessageBox& b) { b.close(); }), 2);
    }

    void aYesNoBoxCannotBeDismissedWithoutAnAnswer() {
        // The box ignores Esc and the close box; the helper then presses the default (Yes).
        MessageBox escaped("text", "title", 36);
        QCOMPARE(Run(escaped, [](MessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }), 6);
        MessageBox closed("text", "title", 52);
        QCOMPARE(Run(closed, [](MessageBox& b) { b.close(); }), 6);
    }

    void lineBreaksOfTheTextAreShownAsLineBreaks() {
        MessageBox box("first.\r\nsecond", "title", 16);
        // The pair \r\n becomes a single \n, so no stray \r or blank line appears between the two
        // sentences. Plain text format keeps anything in the message that looks like markup from
        // being interpreted.
        QCOMPARE(box.text(), QStringLiteral("first.\nsecond"));
        QCOMPARE(box.textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(tst_MessageBox)
#include "tst_MessageBox.moc"
