#include "AddressSpaceLimit.h"
#include "platform/PaintThreads.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <memory>
#include <sched.h>
#include <thread>

// Keeps the calling thread, and the threads it starts, on the processor it runs on now, so that
// a thread it starts gets no time until it waits: the turn a busy machine can give.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof kept, &kept);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof kept, &kept); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t kept;
};

// Painting goes on when the address space is used up.
class tst_PaintThreads : public QObject {
    Q_OBJECT

    // Paints on a thread of its own, so that a paint that never ends fails the test instead of
    // hanging it. The thread, its painter and its image are made while memory is plentiful.
    struct Painting {
        QImage Image{1000, 1000, QImage::Format_ARGB32_Premultiplied};
        QSemaphore Ready;
        QSemaphore Go;
        std::atomic<bool> Done = false;
        std::atomic<bool> RanOutOfMemory = false;
    };

private Q_SLOTS:
    void initTestCase() { KeepPaintThread(); }

    // A thread sets itself up only when it first runs, which may be after memory has run out.
    void aKeptThreadTakesWorkWhenNoMemoryIsLeft() {
        const OneProcessor busy;
        QSemaphore ran;
        QThreadPool pool;
        KeepPaintThread(pool);
        QRunnable* const work = QRunnable::create([&ran] { ran.release(); });
        const AddressSpaceLimit limit(0);
        QVERIFY(limit.IsSet());
        pool.start(work);
        QVERIFY(ran.tryAcquire(1, 10000));
    }

    // Fills that Qt splits over its thread pool, and a conversion it splits the same way.
    void aSplitPaintFinishesWhenNoThreadCanStart_data() {
        QTest::addColumn<QString>("paint");
        QTest::newRow("a translucent fill") << "translucent";
        QTest::newRow("a gradient") << "gradient";
        QTest::newRow("a conversion") << "conversion";
    }
    void aSplitPaintFinishesWhenNoThreadCanStart() {
        QFETCH(QString, paint);
        auto painting = std::make_shared<Painting>();
        painting->Image.fill(Qt::white);
        std::thread painter([painting, paint] {
            QImage converted;
            QPainter painter(&painting->Image);
            const QRect all = painting->Image.rect();
            QLinearGradient gradient(all.topLeft(), all.bottomRight());
            gradient.setColorAt(0, Qt::red);
            gradient.setColorAt(1, Qt::blue);
            painting->Ready.release();
            painting->Go.acquire();
            try {
                if (paint == "translucent")
                    painter.fillRect(all, QColor(0, 0, 255, 128));
                else if (paint == "gradient")
                    painter.fillRect(all, gradient);
                painter.end();
                if (paint == "conversion")
                    converted = painting->Image.convertToFormat(QImage::Format_RGB888);
            } catch (const std::bad_alloc&) {
                painting->RanOutOfMemory = true;
            }
            painting->Done = true;
        });
        // A paint that never ends is left behind; its thread holds what it paints.
        const auto finish = qScopeGuard([&] {
            if (painting->Done)
                painter.join();
            else
                painter.detach();
        });
        painting->Ready.acquire();
        {
            // Too little to spare for a thread's stack.
            const AddressSpaceLimit limit(4 << 20);
            QVERIFY(limit.IsSet());
            painting->Go.release();
            // Waits without the event loop, whose own allocations the limit could refuse.
            for (int waited = 0; !painting->Done && waited < 10000; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        QVERIFY2(painting->Done, "the paint never finished");
        // What is tested is a paint that waits for a thread; one refused its own memory at
        // the limit did not wait.
        if (painting->RanOutOfMemory)
            QSKIP("the paint itself ran out of memory at the limit");
    }
};

QTEST_MAIN(tst_PaintThreads)
#include "tst_PaintThreads.moc"
