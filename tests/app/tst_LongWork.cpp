#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "files/DocumentSession.h"
#include "platform/MessageStyle.h"
#include "search/SearchSession.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTest>

namespace {
// Reports come every this many bytes or characters, so that a text of a few of them is long.
constexpr qint64 Step = 4096;

// `length` characters of filler, with term at each of the positions.
QString TextWith(qsizetype length, const QString& term, std::initializer_list<qsizetype> at) {
    QString text(length, u'.');
    for (qsizetype i = 0; i < length; i += 80)
        text[i] = u'\n';
    for (const qsizetype position : at)
        text.replace(position, term.size(), term);
    return text;
}

// Whether the window accepted being closed, as the window manager asks it.
bool AcceptsClose(QWidget& window) {
    QCloseEvent event;
    QCoreApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

struct Selection {
    qsizetype Anchor = 0;
    qsizetype Caret = 0;
    bool operator==(const Selection&) const = default;
};
char* toString(const Selection& s) {
    return QTest::toString(QStringLiteral("anchor %1 caret %2").arg(s.Anchor).arg(s.Caret));
}
} // namespace

// The window while long work runs under its progress window: the work can be cancelled where
// offered, leaving the window's document as it was, and the window does not close meanwhile.
class tst_LongWork : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;

    FakePlatform& Platform() { return harness->Platform; }
    Selection Selected() const { return {w->txtClientArea->Anchor(), w->txtClientArea->Caret()}; }

private Q_SLOTS:
    void init() {
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
        w->searchSession().ProgressStep = Step;
        w->documentSession().ProgressStep = Step;
    }
    void cleanup() {
        QVERIFY2(Platform().ScriptDone(), "a scripted answer was not used");
        w = nullptr;
        harness.reset();
    }

    void aCancelledFindNextLeavesTheCaretAndSelection() {
        harness->LoadFile("long.txt", TextWith(100000, "needle", {500, 90000}).toLatin1());
        Platform().Progresses.clear();
        w->searchSession().Find("needle", CaseMode::MatchCase, 0);
        QCOMPARE(Selected(), Selection({500, 506}));
        w->txtClientArea->SetSelection(700, 650);
        Platform().CancelProgressAt(2);
        w->mnuFindNext_Click();
        QCOMPARE(Platform().Progresses.size(), 1);
        QCOMPARE(Platform().Progresses.first().Advances.size(), 2);
        QCOMPARE(Selected(), Selection({700, 650}));
        QVERIFY(!w->document().IsModified());
        // Asked again, it finds what it would have found.
        w->mnuFindNext_Click();
        QCOMPARE(Selected(), Selection({90000, 90006}));
    }

    void theWindowDoesNotCloseDuringALongSearch() {
        harness->LoadFile("long.txt", TextWith(100000, "needle", {90000}).toLatin1());
        Platform().Progresses.clear();
        QList<bool> accepted;
        Platform().DuringProgress = [&](int) { accepted.append(AcceptsClose(*w)); };
        w->searchSession().Find("needle", CaseMode::MatchCase, 0);
        QVERIFY(!accepted.isEmpty());
        QVERIFY(!accepted.contains(true));
        QCOMPARE(Selected(), Selection({90000, 90006}));
        QVERIFY(AcceptsClose(*w));
    }

    void theWindowDoesNotCloseDuringALongSaveWhichWritesTheWholeText() {
        const QString text = TextWith(100000, "end", {99990});
        w->txtClientArea->SetText(text);
        const QString path = harness->PathOf("saved.txt");
        Platform().ExpectFileDialog(path);
        QList<bool> accepted;
        Platform().DuringProgress = [&](int) { accepted.append(AcceptsClose(*w)); };
        w->mnuSave_Click();
        QVERIFY(!accepted.isEmpty());
        QVERIFY(!accepted.contains(true));
        QCOMPARE(ReadBytes(path),
                 QString(text).replace(u'\n', QStringLiteral("\r\n")).toLatin1() + "\r\n");
        QVERIFY(!w->document().IsModified());
        QVERIFY(AcceptsClose(*w));
    }
};

QTEST_MAIN(tst_LongWork)
#include "tst_LongWork.moc"
