/*
 * Checks the factor by which a designed layout must grow: the largest ratio of needed to designed
 * size over the controls, but at least 1.
 */
#include "dialogs/DesignedLayout.h"

#include <QTest>

// Lets the data table hold a list of FitNeed as a column.
Q_DECLARE_METATYPE(QList<FitNeed>)

class tst_DesignedLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zoomToFit_data() {
        QTest::addColumn<QList<FitNeed>>("needs");
        QTest::addColumn<double>("zoom");
        const auto need = [](double designedWidth, double designedHeight, double neededWidth,
                             double neededHeight) {
            return FitNeed{QSizeF(designedWidth, designedHeight),
                           QSizeF(neededWidth, neededHeight)};
        };
        QTest::newRow("no controls") << QList<FitNeed>() << 1.0;
        QTest::newRow("everything fits")
            << QList<FitNeed>{need(60, 17, 40, 15), need(80, 20, 80, 20)} << 1.0;
        QTest::newRow("room to spare never shrinks")
            << QList<FitNeed>{need(200, 40, 20, 10)} << 1.0;
        QTest::newRow("a caption too wide") << QList<FitNeed>{need(60, 17, 90, 15)} << 1.5;
        // A needed width of 0 asks for nothing, so the height decides: 25 / 20 = 1.25.
        QTest::newRow("a line too tall") << QList<FitNeed>{need(100, 20, 0, 25)} << 1.25;
        // The controls ask for 90 / 60 = 1.5, 100 / 50 = 2 and 12 / 10 = 1.2.
        QTest::newRow("the largest need of all controls")
            << QList<FitNeed>{need(60, 17, 90, 15), need(50, 20, 100, 20), need(30, 10, 30, 12)}
            << 2.0;
        // 120 / 100 = 1.2 across, 13 / 10 = 1.3 down.
        QTest::newRow("across or down, whichever needs more")
            << QList<FitNeed>{need(100, 10, 120, 13)} << 1.3;
        QTest::newRow("a value takes no part") << QList<FitNeed>{need(60, 17, 0, 0)} << 1.0;
        QTest::newRow("a scrolling box's width takes no part")
            << QList<FitNeed>{need(60, 19, 0, 19)} << 1.0;
        // A designed size of 0 must not be divided by.
        QTest::newRow("a control designed without size takes no part")
            << QList<FitNeed>{need(0, 0, 50, 20)} << 1.0;
    }
    void zoomToFit() {
        QFETCH(QList<FitNeed>, needs);
        QFETCH(double, zoom);
        // QCOMPARE allows for rounding in doubles.
        QCOMPARE(ZoomToFit(needs), zoom);
    }
};

// Pure arithmetic, so no application object is created.
QTEST_APPLESS_MAIN(tst_DesignedLayout)
#include "tst_DesignedLayout.moc"
