/*
 * Tests the rule for when to flush and the timer that follows it. FlushSchedule is plain
 * arithmetic on times handed to it, so its rows need no waiting. FlushTimer adds real time or a
 * clock set by the test, calls one function to flush and asks another whether a further flush is
 * wanted. Variables the lambdas refer to are declared before the timer, so they outlive it.
 */
#include "recovery/FlushTimer.h"

#include <QTest>

// When a record is flushed: a pause after typing stops, and never later than the longest wait
// after the first change not flushed, however long typing goes on.
class tst_FlushTimer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aFlushIsDueAfterAPauseOrTheLongestWait_data() {
        QTest::addColumn<QList<qint64>>("changes");
        QTest::addColumn<qint64>("due");
        QTest::newRow("one change") << QList<qint64>{1000} << qint64(1300);
        // The last change counts: 1250 + 300 = 1550, still before the longest wait ends at 1000 +
        // 800 = 1800.
        QTest::newRow("typing that pauses") << QList<qint64>{1000, 1100, 1250} << qint64(1550);
        // A pause after the last change would end at 1600 + 300 = 1900, so the longest wait from
        // 1000 comes first, at 1800.
        QTest::newRow("typing that goes on")
            << QList<qint64>{1000, 1200, 1400, 1600} << qint64(1800);
    }
    void aFlushIsDueAfterAPauseOrTheLongestWait() {
        QFETCH(QList<qint64>, changes);
        QFETCH(qint64, due);
        FlushSchedule schedule(300, 800);
        QVERIFY(!schedule.DueAt());
        for (const qint64 at : changes)
            schedule.Changed(at);
        QCOMPARE(schedule.DueAt(), std::optional(due));
        schedule.Flushed();
        QVERIFY(!schedule.DueAt());
        // The longest wait counts from the first change after the flush.
        schedule.Changed(5000);
        QCOMPARE(schedule.DueAt(), std::optional(qint64(5300)));
    }

    void changesAreFlushedOnceTypingPauses() {
        int flushes = 0;
        FlushTimer timer([&flushes] { ++flushes; }, [] { return false; }, FlushSchedule(20, 200));
        for (int i = 0; i < 5; ++i)
            timer.Changed();
        QVERIFY(timer.IsWaiting());
        QTRY_COMPARE(flushes, 1);
        QTRY_VERIFY(!timer.IsWaiting());
        QCOMPARE(flushes, 1);
    }

    void theTimerFollowsItsClock() {
        qint64 now = 0;
        int flushes = 0;
        FlushTimer timer([&flushes] { ++flushes; }, [] { return false; }, FlushSchedule(10, 100));
        // Set before the first change, so that all times the schedule sees come from now.
        timer.SetClock([&now] { return now; });
        timer.Changed();
        // Typing goes on, by the clock: the timer waits on.
        now = 5;
        timer.Changed();
        // 30 real milliseconds are more than the pause of 10, but the clock stands at 5 and the
        // flush is due at 15. Once the clock jumps to 200, the flush must come without another
        // change.
        QTest::qWait(30);
        QCOMPARE(flushes, 0);
        now = 200;
        QTRY_COMPARE(flushes, 1);
    }

    void aFlushTheDiskAsksForFollowsWithoutAChange() {
        int flushes = 0;
        bool wanted = true;
        FlushTimer timer(
            [&] {
                // The first flush leaves wanted true, the second makes it false, so one change
                // must lead to exactly two flushes.
                ++flushes;
                wanted = flushes < 2;
            },
            [&wanted] { return wanted; }, FlushSchedule(10, 100));
        timer.Changed();
        QTRY_COMPARE(flushes, 2);
        QTRY_VERIFY(!timer.IsWaiting());
        QCOMPARE(flushes, 2);
    }

    void flushingNowStopsTheTimer() {
        int flushes = 0;
        FlushTimer timer([&flushes] { ++flushes; }, [] { return false; }, FlushSchedule(10, 100));
        timer.Changed();
        timer.FlushNow();
        // Checked without running the event loop: FlushNow has to flush before it returns.
        QCOMPARE(flushes, 1);
        QVERIFY(!timer.IsWaiting());
    }
};

QTEST_GUILESS_MAIN(tst_FlushTimer)
#include "tst_FlushTimer.moc"
