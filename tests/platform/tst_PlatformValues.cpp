/*
 * Compares the platform layer's conversions with fixed expected values: colours, twips, dialog
 * filters and start folders, system errors and key codes. The cases are independent of each other
 * and share no state. Those with many inputs take them from data tables; the others call the
 * conversion directly.
 */
#include "platform/ColorValue.h"
#include "platform/CommonDialog.h"
#include "platform/Failure.h"
#include "platform/KeyCodes.h"
#include "platform/NativePath.h"
#include "platform/Twips.h"

#include <QKeySequence>
#include <QTest>

#include <cerrno>

// The small value conversions of the platform layer.
class tst_PlatformValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rgbColorValuesAreBlueGreenRed() {
        const QPalette palette;
        QCOMPARE(ColorFromValue(0x000000FF, palette), QColor(255, 0, 0));
        QCOMPARE(ColorFromValue(0x00FF0000, palette), QColor(0, 0, 255));
        // Red is the lowest byte: 0x00336699 splits into blue 0x33, green 0x66 and red 0x99, the
        // reverse of the order QColor takes.
        QCOMPARE(ColorFromValue(0x00336699, palette), QColor(0x99, 0x66, 0x33));
        QCOMPARE(ValueFromColor(QColor(0x99, 0x66, 0x33)), qint32(0x00336699));
        // The value has no room for alpha, so the 10 is dropped and opaque white comes out.
        QCOMPARE(ValueFromColor(QColor(255, 255, 255, 10)), qint32(0x00FFFFFF));
    }

    void systemColorReferencesFollowThePalette() {
        QPalette palette;
        // Each role gets a colour of its own, so the result tells which role an index was looked
        // up in. Highlight is set for the Inactive group, since index 3 is expected to read from
        // there and not from Active.
        palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
        palette.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
        palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(7, 8, 9));
        palette.setColor(QPalette::Active, QPalette::Midlight, QColor(10, 11, 12));
        // A system colour is its index with the top bit set: 0x80000005 read as a signed number is
        // -2147483648 + 5 = -2147483643.
        QCOMPARE(SystemColorValue(5), qint32(-2147483643));
        QCOMPARE(SystemColorValue(8), qint32(-2147483640));
        QCOMPARE(ColorFromValue(SystemColorValue(5), palette), QColor(1, 2, 3));
        QCOMPARE(ColorFromValue(SystemColorValue(8), palette), QColor(4, 5, 6));
        QCOMPARE(ColorFromValue(SystemColorValue(3), palette), QColor(7, 8, 9));
        QCOMPARE(ColorFromValue(SystemColorValue(22), palette), QColor(10, 11, 12));
    }

    void validColorValues() {
        QVERIFY(IsValidColorValue(0x00FFFFFF));
        QVERIFY(IsValidColorValue(SystemColorValue(5)));
        // Without the top bit, a value must fit in the 24 bits of blue, green and red; this is the
        // first that does not.
        QVERIFY(!IsValidColorValue(0x01000000));
        QVERIFY(!IsValidColorValue(SystemColorValue(200)));
        // The top bit is set and the low byte is 5, a known index, but the bit at 0x00010000 makes
        // the value invalid. Checking the low byte alone would accept it.
        QVERIFY(!IsValidColorValue(qint32(0x80010005)));
    }

    void twipsAtCommonResolutions_data() {
        QTest::addColumn<double>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("96 dpi") << 8925.0 << 96.0 << 595;
        QTest::newRow("96 dpi height") << 6585.0 << 96.0 << 439;
        // There are 1440 twips to the inch, so 8925 * 144 / 1440 = 892.5, which has to round up to
        // 893. At 96 dpi the same width is exactly 595.
        QTest::newRow("144 dpi") << 8925.0 << 144.0 << 893;
        QTest::newRow("negative") << -120.0 << 96.0 << -8;
    }
    void twipsAtCommonResolutions() {
        QFETCH(double, twips);
        QFETCH(double, dpi);
        QFETCH(int, pixels);
        QCOMPARE(TwipsToPixels(twips, dpi), pixels);
    }

    void pixelsRoundTripThroughTwips() {
        // A pixel is 15, 12, 10 and 7.5 twips at these resolutions, so at 192 dpi odd pixel counts
        // fall on half twips. Negative positions must come back too.
        for (double dpi : {96.0, 120.0, 144.0, 192.0})
            for (int px = -300; px < 3000; px += 7)
                QCOMPARE(TwipsToPixels(PixelsToTwips(px, dpi), dpi), px);
    }

    void filterPairsParse() {
        const QString filter = QStringLiteral("Text Files (*.txt)|*.txt|HTML Files (*.htm)|*.htm|"
                                              "HTML Files (*.html)|*.html|All files (*.*)|*.*");
        // Descriptions and patterns alternate between the bars, so these eight pieces make four
        // pairs.
        const auto pairs = CommonDialog::ParseFilter(filter);
        QCOMPARE(pairs.size(), 4);
        QCOMPARE(pairs[0].Description, QStringLiteral("Text Files (*.txt)"));
        QCOMPARE(pairs[3].Pattern, QStringLiteral("*.*"));
        // The pattern *.* turns into * for Qt, where *.* would match only names containing a dot
        // and so hide files without an extension.
        QCOMPARE(CommonDialog::QtNameFilters(filter),
                 QStringList({"Text Files (*.txt)", "HTML Files (*.htm)", "HTML Files (*.html)",
                              "All files (*)"}));
    }

    void aQtFileDialogOpensInTheNearestFolderItCanName_data() {
        QTest::addColumn<QByteArray>("initDir");
        QTest::addColumn<QByteArray>("opened");
        QTest::newRow("utf-8") << QByteArray("/home/ann/caf\xc3\xa9")
                               << QByteArray("/home/ann/caf\xc3\xa9");
        QTest::newRow("last folder not utf-8")
            << QByteArray("/home/ann/caf\xe9") << QByteArray("/home/ann");
        // The path is cut before the first folder that is not UTF-8, since nothing beneath it can
        // be named either: notes and 2026 go along with the stray folder, leaving /home.
        QTest::newRow("a folder above not utf-8")
            << QByteArray("/home/\xff/notes/2026") << QByteArray("/home");
        // Cutting at the very first folder leaves the root, not an empty path.
        QTest::newRow("first folder not utf-8") << QByteArray("/\xff/notes") << QByteArray("/");
        QTest::newRow("astral") << QByteArray("/home/\xf0\x9f\x92\xa9")
                                << QByteArray("/home/\xf0\x9f\x92\xa9");
        // With no folder given the result stays empty and does not become the root.
        QTest::newRow("none") << QByteArray() << QByteArray();
    }
    void aQtFileDialogOpensInTheNearestFolderItCanName() {
        QFETCH(QByteArray, initDir);
        QFETCH(QByteArray, opened);
        QCOMPARE(NativePath(CommonDialog::QtInitialFolder(PathFromNative(initDir))), opened);
    }

    void operatingSystemErrorsMapToNumbers_data() {
        QTest::addColumn<int>("osError");
        QTest::addColumn<int>("number");
        QTest::newRow("ENOENT") << ENOENT << 53;
        // Several system errors share one number: the three refusals here give 75, and both a full
        // disk and a file too big give 61.
        QTest::newRow("EACCES") << EACCES << 75;
        QTest::newRow("EISDIR") << EISDIR << 75;
        QTest::newRow("EROFS") << EROFS << 75;
        QTest::newRow("ENOSPC") << ENOSPC << 61;
        QTest::newRow("EFBIG") << EFBIG << 61;
        QTest::newRow("EIO") << EIO << 57;
        QTest::newRow("ENOTDIR") << ENOTDIR << 76;
    }
    void operatingSystemErrorsMapToNumbers() {
        QFETCH(int, osError);
        QFETCH(int, number);
        const Failure failure = FailureFromErrno(osError);
        QCOMPARE(failure.Number, number);
        QVERIFY(!failure.Description.isEmpty());
    }

    void aFailureReachesWhatCatchesStandardExceptions() {
        try {
            // Code that knows only std::exception must still catch the failure and read its text,
            // as UTF-8, from what().
            throw MakeFailure(ErrorNumber::FileNotFound);
        } catch (const std::exception& caught) {
            QCOMPARE(QString::fromUtf8(caught.what()), QStringLiteral("File not found"));
            return;
        }
        QFAIL("not caught as a std::exception");
    }

    void keyCodes() {
        QCOMPARE(VirtualKeyCode(Qt::Key_F3), 114);
        QCOMPARE(VirtualKeyCode(Qt::Key_F1), 112);
        QCOMPARE(VirtualKeyCode(Qt::Key_A), 65);
        // The modifiers add up as separate bits, 1 + 4 for Shift with Alt.
        QCOMPARE(ShiftState(Qt::ShiftModifier | Qt::AltModifier), 5);
    }

    void everyKeyHasTheCodeKeyDownHandlersKnow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        // Return and Enter share code 13, so a handler cannot tell them apart. The function keys
        // run on from F1 at 112 to F24 at 112 + 23 = 135; F25, like the other keys listed without
        // a code, gives 0.
        const std::pair<Qt::Key, int> keys[] = {
            {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Return, 13},
            {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},
            {Qt::Key_Alt, 18},      {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},
            {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
            {Qt::Key_Home, 36},     {Qt::Key_Left, 37},     {Qt::Key_Up, 38},
            {Qt::Key_Right, 39},    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},
            {Qt::Key_Delete, 46},   {Qt::Key_0, 48},        {Qt::Key_9, 57},
            {Qt::Key_Z, 90},        {Qt::Key_F24, 135},     {Qt::Key_F25, 0},
            {Qt::Key_Menu, 0},      {Qt::Key_Eacute, 0},
        };
        // Each row is named after its key as QKeySequence writes it, so a failure names the key
        // and not just a number.
        for (const auto& [key, code] : keys)
            QTest::addRow("%s", QKeySequence(key).toString().toLatin1().constData())
                << int(key) << code;
    }
    void everyKeyHasTheCodeKeyDownHandlersKnow() {
        QFETCH(int, key);
        QFETCH(int, code);
        QCOMPARE(VirtualKeyCode(key), code);
    }
};

QTEST_MAIN(tst_PlatformValues)
#include "tst_PlatformValues.moc"
