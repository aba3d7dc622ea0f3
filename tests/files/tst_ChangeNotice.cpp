/*
 * Exercises the rule for telling a change made on disk, with hand-made file states and no real
 * files or windows. ClassifyChange compares the file known with the state now. ChangeNotices keeps
 * that known file: Start sets it, Observe reports a new state, Take hands out a waiting notice
 * when the window allows it, and Answered makes the latest state the known one. MessageForNotice
 * then turns the kind into text, title and style.
 */
#include "files/ChangeNotice.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"

#include <QTest>

namespace {

// The starting point of the cases; they alter copies of it, so a difference in kind comes from the
// altered field alone.
const FileIdentity Loaded{1, 100, 5, 1700000000, 1};

// Size and time move while inode and device stay, which is what makes this a change in place.
// Different byte counts give different identities, so Grown(Loaded, 1) and Grown(Loaded, 2) count
// as two states.
FileIdentity Grown(const FileIdentity& file, qint64 bytes) {
    FileIdentity grown = file;
    grown.Size += bytes;
    grown.ModifiedNanoseconds += bytes;
    return grown;
}

PathState FileState(const FileIdentity& identity) {
    return {PathState::File, identity};
}

} // namespace

// When another program's change is told, by the rule alone: its kind, once per change, only to
// an active window with nothing open over it, and what the message says.
class tst_ChangeNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aChangeIsClassifiedAgainstTheFileKnown_data() {
        QTest::addColumn<std::optional<FileIdentity>>("known");
        QTest::addColumn<PathState>("now");
        QTest::addColumn<FileChangeKind>("kind");
        // Same size, later time: the time alone is enough to make a change.
        FileIdentity touched = Loaded;
        touched.ModifiedNanoseconds += 1;
        FileIdentity otherInode = Loaded;
        otherInode.Inode += 1;
        FileIdentity otherDevice = Loaded;
        otherDevice.Device += 1;
        const std::optional<FileIdentity> loaded = Loaded;
        // No known file, as after a deletion that has been answered.
        const std::optional<FileIdentity> none;
        QTest::newRow("the same") << loaded << FileState(Loaded) << FileChangeKind::Unchanged;
        QTest::newRow("grown") << loaded << FileState(Grown(Loaded, 3))
                               << FileChangeKind::ChangedInPlace;
        QTest::newRow("only its time")
            << loaded << FileState(touched) << FileChangeKind::ChangedInPlace;
        QTest::newRow("another inode")
            << loaded << FileState(otherInode) << FileChangeKind::Replaced;
        QTest::newRow("another device")
            << loaded << FileState(otherDevice) << FileChangeKind::Replaced;
        QTest::newRow("nothing there")
            << loaded << PathState{PathState::NoFile, {}} << FileChangeKind::Gone;
        // A folder at the path is as good as no file, so it counts as gone and not as replaced.
        QTest::newRow("a folder there")
            << loaded << PathState{PathState::Other, {}} << FileChangeKind::Gone;
        // Nothing known and nothing there is no news, so a deletion is not told a second time.
        QTest::newRow("still nothing")
            << none << PathState{PathState::NoFile, {}} << FileChangeKind::Unchanged;
        QTest::newRow("a file where none was")
            << none << FileState(Loaded) << FileChangeKind::Replaced;
    }
    void aChangeIsClassifiedAgainstTheFileKnown() {
        QFETCH(std::optional<FileIdentity>, known);
        QFETCH(PathState, now);
        QFETCH(FileChangeKind, kind);
        QCOMPARE(ClassifyChange(known, now), kind);
    }

    // A script of what the rule meets, one letter each:
    //   a  the file grows by a line     r  another file renamed over it
    //   d  the file deleted             b  the file back as first known
    //   s  the document starts again from the file as it is now
    //   t  the window, active with nothing open, takes a notice
    //   i  an inactive window asks      m  an active window with a dialog open asks
    //   k  the question answered without reloading
    // and what came of each step that gives something:
    //   a r d b: + a notice began to wait, . it did not
    //   t i m: the kind told (c in place, r replaced, g gone) or - for none
    void eachChangeIsToldOnceWhenTheWindowMayTellIt_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("told");
        // The second t comes while the question is still open and the third after its answer;
        // neither may repeat the notice.
        QTest::newRow("a change, told once") << "a t t k t"
                                             << "+ c - -";
        QTest::newRow("held while inactive or a dialog is open") << "a i m t"
                                                                 << "+ - - c";
        // Only the first change starts a wait; the later two join the notice already waiting,
        // hence the dots.
        QTest::newRow("changes before the question join it") << "a a a t"
                                                             << "+ . . c";
        // The answer covers the changes seen while the question was open, so the last t finds
        // nothing.
        QTest::newRow("changes during the question join it") << "a t a a a k t"
                                                             << "+ c . . . -";
        QTest::newRow("the change after the answer is told") << "a t a k a t"
                                                             << "+ c . + c";
        // The four changes during the question are settled by k. The next one starts a new wait,
        // the one after joins it, and the last falls into the second question.
        QTest::newRow("a file appended to every second") << "a t a a a a k a a t a"
                                                         << "+ c . . . . + . c .";
        QTest::newRow("renamed over") << "r t"
                                      << "+ r";
        // After the answer no file is known, so seeing it missing again is no change.
        QTest::newRow("deleted, told once") << "d t k d t"
                                            << "+ g . -";
        // With no file known after the answer, a file that appears is told as replaced.
        QTest::newRow("deleted, then made again") << "d t k r t"
                                                  << "+ g + r";
        // The kind is judged by the state at the time of telling: the growth is no longer of
        // interest once the file is gone.
        QTest::newRow("grown, then deleted before it is told") << "a d t"
                                                               << "+ . g";
        // Back at the known identity there is nothing left to tell, so the waiting notice is
        // dropped.
        QTest::newRow("put back before it is told") << "d b t"
                                                    << "+ . -";
        // The answer makes the restored file the known one, so seeing it once more is unchanged.
        QTest::newRow("put back during the question") << "d t b k b t"
                                                      << "+ g . . -";
        // Starting again drops the waiting notice and takes the grown file as known. The next
        // growth builds on that one and is therefore new.
        QTest::newRow("the document starts again") << "a s t a t"
                                                   << "+ - + c";
    }
    void eachChangeIsToldOnceWhenTheWindowMayTellIt() {
        QFETCH(QString, script);
        QFETCH(QString, told);
        ChangeNotices notices;
        notices.Start(Loaded);
        PathState disk = FileState(Loaded);
        QStringList outcomes;
        // Keeps disk in step with what was observed, since a grows from it and s starts from it.
        const auto observe = [&](const PathState& now) {
            disk = now;
            outcomes.append(notices.Observe(now) ? QStringLiteral("+") : QStringLiteral("."));
        };
        const auto take = [&](bool active, bool modal) {
            const std::optional<ChangeNotice> notice = notices.Take(active, modal);
            // Indexed by the value of FileChangeKind, so ChangedInPlace, Replaced and Gone have to
            // stay 1, 2 and 3; place 0 serves for no notice.
            const char* kinds = "-crg";
            outcomes.append(QString(QChar::fromLatin1(kinds[notice ? int(notice->Kind) : 0])));
        };
        // Lives outside the loop so that each r in a script gets an inode not seen before.
        FileIdentity renamed = Loaded;
        for (const QString& step : script.split(QLatin1Char(' '))) {
            switch (step.at(0).toLatin1()) {
            case 'a':
                // After a deletion disk holds an empty identity, so growth then starts from Loaded
                // instead.
                observe(
                    FileState(Grown(disk.What == PathState::File ? disk.Identity : Loaded, 13)));
                break;
            case 'r':
                renamed.Inode += 1;
                observe(FileState(renamed));
                break;
            case 'd':
                observe(PathState{PathState::NoFile, {}});
                break;
            case 'b':
                observe(FileState(Loaded));
                break;
            case 's':
                notices.Start(disk.Identity);
                break;
            case 't':
                take(true, false);
                break;
            case 'i':
                take(false, false);
                break;
            case 'm':
                take(true, true);
                break;
            case 'k':
                notices.Answered();
                break;
            default:
                QFAIL("unknown step");
            }
        }
        QCOMPARE(outcomes.join(QLatin1Char(' ')), told);
    }

    // The notice was taken for the file grown by 1, but it had grown by 2 when the answer came.
    // The later state must become known, or the same change would be told again.
    void theAnswerMakesTheLatestChangeKnown() {
        ChangeNotices notices;
        notices.Start(Loaded);
        notices.Observe(FileState(Grown(Loaded, 1)));
        QVERIFY(notices.Take(true, false));
        notices.Observe(FileState(Grown(Loaded, 2)));
        notices.Answered();
        QCOMPARE(notices.Known(), std::optional(Grown(Loaded, 2)));
        QVERIFY(!notices.Pending());
        QVERIFY(!notices.Observe(FileState(Grown(Loaded, 2))));
    }

    void theMessageSaysWhatCameOfTheFile_data() {
        QTest::addColumn<FileChangeKind>("kind");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("reloads");
        const QString changed =
            QStringLiteral("a.txt has been changed by another program. Do you want to reload it?");
        const QString losing =
            QStringLiteral("a.txt has been changed by another program. Do you want to reload "
                           "it and lose your unsaved changes?");
        const QString gone =
            QStringLiteral("a.txt has been deleted or moved by another program. Its text is "
                           "kept open, and Save will write it again.");
        const int ask = MessageStyle::YesNo | MessageStyle::Question;
        // The second button of Yes and No is No, so pressing Enter by habit does not throw away
        // unsaved changes.
        const int warn =
            MessageStyle::YesNo | MessageStyle::Exclamation | MessageStyle::DefaultButton2;
        // With the file gone there is nothing to reload, so the message only informs and has a
        // single button.
        const int tell = MessageStyle::OkOnly | MessageStyle::Information;
        QTest::newRow("changed") << FileChangeKind::ChangedInPlace << false << changed << ask
                                 << true;
        QTest::newRow("replaced") << FileChangeKind::Replaced << false << changed << ask << true;
        QTest::newRow("changed, with unsaved changes")
            << FileChangeKind::ChangedInPlace << true << losing << warn << true;
        QTest::newRow("replaced, with unsaved changes")
            << FileChangeKind::Replaced << true << losing << warn << true;
        QTest::newRow("gone") << FileChangeKind::Gone << false << gone << tell << false;
        // Unsaved changes make no difference here: the text stays open either way.
        QTest::newRow("gone, with unsaved changes")
            << FileChangeKind::Gone << true << gone << tell << false;
    }
    void theMessageSaysWhatCameOfTheFile() {
        QFETCH(FileChangeKind, kind);
        QFETCH(bool, modified);
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(bool, reloads);
        const NoticeMessage message = MessageForNotice(kind, modified, QStringLiteral("a.txt"));
        QCOMPARE(message.Text, text);
        QCOMPARE(message.Title, QStringLiteral("File Changed"));
        QCOMPARE(message.Style, style);
        QCOMPARE(OffersReload(kind), reloads);
    }

    void aNameThatIsNotUtf8IsShownReadably() {
        // E9 followed by a full stop is not valid UTF-8, so the title carries U+FFFD in its place
        // and the message has to keep it.
        const QString title = PathFromNative("caf\xe9.txt");
        const NoticeMessage message = MessageForNotice(FileChangeKind::Gone, false, title);
        QVERIFY(message.Text.startsWith(QStringLiteral("caf\uFFFD.txt has been deleted")));
    }
};

// A core application is enough, as the messages are only composed and not shown.
QTEST_GUILESS_MAIN(tst_ChangeNotice)
#include "tst_ChangeNotice.moc"
