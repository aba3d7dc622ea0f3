/*
 * Checks the editor settings dialog, from its layout to the look it leaves in the text area and
 * the store. A look is a face, a size and two colours. It is read from the text area when the
 * dialog opens, changed there as working values through the font and colour dialogs, and passed to
 * the text area and the store on Apply. The harness's platform plays scripted answers to those
 * dialogs, so an answer must be scripted before the click that asks for it. Two tests replace that
 * platform by their own, with their own store and window.
 */
#include "DialogChecks.h"
#include "MainWindowHarness.h"
#include "app/ClientTextArea.h"
#include "dialogs/frmEditorSettings.h"
#include "platform/ColorValue.h"
#include "platform/QtPlatform.h"
#include "platform/Twips.h"
#include "settings/Conversions.h"
#include "settings/SettingsKeys.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// References to desktop colours rather than RGB values. As qint32 they are negative, for example
// -2147483643 for the window background, which is the form the store shows.
constexpr qint32 Window = SystemColorValue(SystemColor::WindowBackground);
constexpr qint32 WindowText = SystemColorValue(SystemColor::WindowText);
// Red is in the lowest byte and blue in the third: 0x00FFFF00 is blue and green at 255, hence
// cyan, and 0x00000080 is red at 128.
constexpr qint32 Cyan = 0x00FFFF00;
constexpr qint32 DarkRed = 0x00000080;

// Records what the font and colour dialogs were opened on.
struct PresetRecorder : FakePlatform {
    QString FontNameShown;
    float FontSizeShown = 0;
    qint32 ColorShown = 0;
    // The preset is noted before the call is passed on, because a confirmed dialog writes the
    // user's choice into the same fields.
    bool ShowFont(CommonDialog& dialog) override {
        FontNameShown = dialog.FontName;
        FontSizeShown = dialog.FontSize;
        return FakePlatform::ShowFont(dialog);
    }
    bool ShowColor(CommonDialog& dialog) override {
        ColorShown = dialog.Color;
        return FakePlatform::ShowColor(dialog);
    }
};

// Shows the real font dialog and confirms it with only the size changed, as a user would;
// records the face it opened on.
struct SizeOnlyInFontDialog : FakePlatform {
    // Differs from the designed size of 9, so that a size that got through can be told from one
    // that did not.
    float NewSize = 14;
    QString FaceOpenedOn;
    QFont FontOpenedOn;
    // The real dialog blocks until it is closed, so the user's part is queued before it opens and
    // runs inside the dialog's own event loop. Queued after the call, it would come too late and
    // the test would hang.
    bool ShowFont(CommonDialog& dialog) override {
        QTimer::singleShot(0, [this] {
            QWidget* shown = QApplication::activeModalWidget();
            auto* fontDialog = qobject_cast<QFontDialog*>(shown);
            // If some other modal window is up, it is closed so that the blocking call returns and
            // the test can fail instead of waiting for ever.
            if (!fontDialog) {
                if (shown)
                    shown->close();
                return;
            }
            FaceOpenedOn = fontDialog->currentFont().family();
            FontOpenedOn = fontDialog->currentFont();
            // Starts from the font the dialog is on and changes the size alone, so face, weight
            // and slant go back as they were offered.
            QFont sized = fontDialog->currentFont();
            sized.setPointSizeF(NewSize);
            fontDialog->setCurrentFont(sized);
            fontDialog->accept();
        });
        // Goes to the real platform for the font dialog; the other calls keep the scripted
        // behaviour of the base class.
        return QtPlatform().ShowFont(dialog);
    }
};

// Restores the application palette when a test has changed it.
struct PaletteGuard {
    // Taken when the guard is created, so the guard must stand before the first palette change.
    // Restoring in the destructor also covers a check that fails and returns early.
    QPalette original = QApplication::palette();
    ~PaletteGuard() { QApplication::setPalette(original); }
};

} // namespace

class tst_EditorSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<MainWindowHarness> harness;
    frmMainForm* w = nullptr;

    FakePlatform& platform() { return harness->Platform; }
    ClientTextArea* area() { return w->txtClientArea; }
    // Goes through the menu action, as a user would. With a dialog already open, the same one
    // comes back. The pointer returned is a plain copy and goes stale once the dialog is unloaded,
    // which w->editorSettingsDialog shows by turning null.
    frmEditorSettings* Open() {
        w->mnuEditorSettings->trigger();
        return w->editorSettingsDialog;
    }
    // Gives an empty text for a key that was not stored, which is how the tests recognise an
    // untouched store.
    QString Stored(const QString& section, const QString& key) {
        return w->ReadSetting(section, key);
    }
    // The order is face, size, background, text colour. LookOf and LookOfTextArea keep to it and
    // write numbers in the same form, so the three lists can be compared directly.
    QStringList StoredLook() {
        return {Stored(Settings::Font, Settings::Face), Stored(Settings::Font, Settings::Size),
                Stored(Settings::Color, Settings::Back), Stored(Settings::Color, Settings::Fore)};
    }
    // Both colours are read as a BackColor, since the text colour's swatch also shows its colour
    // as its background.
    QStringList LookOf(const frmEditorSettings* d) {
        return {d->txtFontFace->text(), d->txtFontSize->text(),
                QString::number(d->txtBackgroundColor->BackColor()),
                QString::number(d->txtForegroundColor->BackColor())};
    }
    QStringList LookOfTextArea() {
        return {area()->FontName(), FontSizeText(area()->FontSize()),
                QString::number(area()->BackColor()), QString::number(area()->ForeColor())};
    }
    // The boxes are disabled, so the colours on screen are those of the palette's Disabled group.
    static QColor Shown(const QWidget* box, QPalette::ColorRole role) {
        return box->palette().color(QPalette::Disabled, role);
    }
    // Keys are sent to the application's focus widget, and focus depends on an active window, so
    // activation is asked for and then waited for.
    bool ShowActive(QWidget* window) {
        window->show();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }

private Q_SLOTS:
    void init() {
        // The window is created but not shown; tests that depend on focus show it themselves
        // through ShowActive.
        harness = std::make_unique<MainWindowHarness>();
        w = &harness->Create();
    }
    void cleanup() {
        // Comes before the reset because the platform belongs to the harness. It fails a test
        // whose scripted dialog or message was not asked for.
        QVERIFY2(platform().ScriptDone(), "a scripted answer was not used");
        harness.reset();
    }

    void theSizeTextIsTheShortestDecimalForm_data() {
        QTest::addColumn<float>("points");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 9.0f << "9";
        QTest::newRow("half") << 10.5f << "10.5";
        QTest::newRow("quarter") << 8.25f << "8.25";
        // The float nearest to 10.1 is about 10.10000038. Written out with a double's digits it
        // would show that tail, so the text must stop at the shortest form that still names the
        // same float.
        QTest::newRow("no exact binary form") << 10.1f << "10.1";
        QTest::newRow("large") << 72.0f << "72";
    }
    void theSizeTextIsTheShortestDecimalForm() {
        QFETCH(float, points);
        QFETCH(QString, text);
        QCOMPARE(FontSizeText(points), text);
        // Reading the text back must give exactly the same float, so storing a size and loading it
        // again does not shift it.
        QCOMPARE(ToSingle(FontSizeText(points)), points);
    }

    void theStoredTextsOfALookAreInTheirOrder() {
        const QList<StoredSetting> entries = StoredSettingsOf(DefaultEditorLook());
        QStringList written;
        for (const StoredSetting& e : entries)
            written << e.Section + '/' + e.Key + '=' + e.Text;
        // Writing section, key and text as one line checks all three along with the order. The
        // desktop colours are stored as negative references, not as the colours they stand for at
        // the moment.
        QCOMPARE(written, QStringList({"Font/Face=Fixedsys", "Font/Size=9",
                                       "Color/Back=-2147483643", "Color/Fore=-2147483640"}));
        // Plain colours are written in decimal: 0x00FFFFFF is 16777215, and black is "0" rather
        // than an empty text, which would look like a missing value.
        const auto white = StoredSettingsOf({"Serif", "10.5", 0x00FFFFFF, 0});
        QCOMPARE(white[2].Text, QStringLiteral("16777215"));
        QCOMPARE(white[3].Text, QStringLiteral("0"));
    }

    void theMenuCommandShowsTheOneOwnedModelessDialog() {
        frmEditorSettings* d = Open();
        QVERIFY(d);
        QVERIFY(d->isVisible());
        // Being a child of the main window, the dialog is destroyed along with it.
        QCOMPARE(d->parentWidget(), w);
        QVERIFY(!d->isModal());
        QCOMPARE(d->windowTitle(), QStringLiteral("Editor Settings"));
        QVERIFY(!d->windowIcon().isNull());
        QVERIFY(!(d->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);

        // Open again: the same dialog comes to the front without reading the text area.
        area()->SetFontName("Serif");
        QCOMPARE(Open(), d);
        QCOMPARE(w->findChildren<frmEditorSettings*>().size(), 1);
        // The box still shows the face from the first opening, although the text area has changed
        // to Serif since: the values are read when the dialog is loaded, not when it is raised.
        QCOMPARE(d->txtFontFace->text(), QStringLiteral("Fixedsys"));
    }

    // The table for both layout tests. The rectangle is left, top, width and height in twips,
    // counted from the parent named in the row.
    void controlRows() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        const auto row = [](const char* n, const char* parent, const char* caption, int l, int t,
                            int wd, int h) {
            QTest::newRow(n) << QString::fromLatin1(n) << QString::fromLatin1(parent)
                             << QString::fromLatin1(caption) << QRect(l, t, wd, h);
        };
        row("Label5", "frmEditorSettings", "Preview of Settings (excluding font-size):", 360, 300,
            3255, 255);
        row("txtSample", "frmEditorSettings", "Sample Text", 3840, 240, 1695, 315);
        row("framFont", "frmEditorSettings", "Font", 120, 840, 5415, 1235);
        row("Label1", "framFont", "Font Face:", 240, 550, 975, 255);
        row("txtFontFace", "framFont", "Fixedsys", 1200, 520, 1935, 285);
        row("Label2", "framFont", "Size:", 3360, 555, 495, 255);
        row("txtFontSize", "framFont", "9", 3960, 520, 495, 285);
        row("cmdShowFont", "framFont", "...", 4560, 520, 495, 285);
        row("framColor", "frmEditorSettings", "Color", 120, 2280, 5415, 1455);
        row("Label3", "framColor", "Background Color:", 240, 480, 1575, 255);
        row("txtBackgroundColor", "framColor", "", 1920, 480, 1215, 285);
        row("Label4", "framColor", "Foreground Color:", 240, 840, 1455, 255);
        row("txtForegroundColor", "framColor", "", 1920, 840, 1215, 285);
        // The browse buttons are children of the dialog, not of the frame they appear in, so their
        // places count from the dialog. The frame's top of 2280 plus the colour box's 480 gives
        // 2760, which puts this button level with its box.
        row("cmdBrowseBC", "frmEditorSettings", "...", 3360, 2760, 495, 285);
        row("cmdBrowseFC", "frmEditorSettings", "...", 3360, 3120, 495, 285);
        row("cmdApply", "frmEditorSettings", "&Apply New Settings", 840, 3840, 1815, 375);
        row("cmdDefault", "frmEditorSettings", "Restore &Default", 2760, 3840, 1575, 375);
        row("cmdCancel", "frmEditorSettings", "&Cancel", 4440, 3840, 1095, 375);
    }
    void theControlsHaveTheirCaptionsAndPlaces_data() { controlRows(); }
    // With a font as small as the designed one, the places are the designed ones.
    void theControlsHaveTheirCaptionsAndPlaces() {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        // Set before the dialog is opened, because the layout is fitted to the font in use at that
        // time, and kept until the test ends.
        const ApplicationFontSize small(6);
        frmEditorSettings* d = Open();
        QWidget* control = d->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QString text;
        // Each kind of control keeps its caption under another property. A control of none of
        // these kinds would leave the text empty, which matches just the rows with an empty
        // caption.
        if (auto* label = qobject_cast<QLabel*>(control))
            text = label->text();
        else if (auto* box = qobject_cast<QLineEdit*>(control))
            text = box->text();
        else if (auto* button = qobject_cast<QPushButton*>(control))
            text = button->text();
        else if (auto* frame = qobject_cast<QGroupBox*>(control))
            text = frame->title();
        QCOMPARE(text, caption);
        QCOMPARE(control->geometry(), DesignedPixels(d, twips));
        // The designed inner size of the dialog, through the same conversion as the controls, so
        // that rounding agrees.
        QCOMPARE(d->size(), DesignedPixels(d, QRectF(0, 0, 5655, 4335)).size());
    }

    void aLargerDesktopFontEnlargesTheLayoutEvenlyWithoutCuttingCaptions_data() { controlRows(); }
    void aLargerDesktopFontEnlargesTheLayoutEvenlyWithoutCuttingCaptions() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        const ApplicationFontSize large(14);
        frmEditorSettings* d = Open();
        QWidget* control = d->findChild<QWidget*>(name);
        // Makes sure the layout did grow. At the designed size, the check of proportions would
        // hold without showing anything about enlarging.
        QVERIFY(d->width() > DesignedPixels(d, QRectF(0, 0, 5655, 4335)).width());
        // 5655 is the dialog's designed width in twips, the measure against which the growth of
        // the control's place is judged.
        QVERIFY(KeepsItsProportion(d, 5655, control, twips));
        const QString cut = ControlNotFitting(d, {control});
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void theControlsKeepTheirPlacesWhenTheDialogIsResized() {
        frmEditorSettings* d = Open();
        // One control of the dialog itself and one frame stand for the rest; neither may move or
        // stretch when the window gets larger.
        const QRect apply = d->cmdApply->geometry();
        const QRect color = d->framColor->geometry();
        d->resize(d->width() + 200, d->height() + 150);
        QCOMPARE(d->cmdApply->geometry(), apply);
        QCOMPARE(d->framColor->geometry(), color);
    }

    void theWorkingValuesAreDisplayOnlyAndTheButtonsAreDefaultAndCancel() {
        frmEditorSettings* d = Open();
        // Disabled boxes cannot be typed into, so the working values change through the buttons
        // alone.
        for (QWidget* box :
             {static_cast<QWidget*>(d->txtFontFace), static_cast<QWidget*>(d->txtFontSize),
              static_cast<QWidget*>(d->txtBackgroundColor),
              static_cast<QWidget*>(d->txtForegroundColor)})
            QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
        QVERIFY(d->txtSample->isReadOnly());
        QCOMPARE(d->txtSample->alignment(), Qt::AlignCenter);
        // The default button is the one Enter presses, so Enter applies the settings.
        QVERIFY(d->cmdApply->isDefault());
    }

    void loadReadsTheTextAreasCurrentValuesNotTheStoredOnes() {
        // Stores a face that differs from the one set on the text area next, so the test can tell
        // which of the two the dialog read.
        w->WriteSetting(Settings::Font, Settings::Face, "Stored Face");
        area()->SetFontName("DejaVu Serif");
        area()->SetFontSize(10.5f);
        area()->SetBackColor(Cyan);
        area()->SetForeColor(DarkRed);
        frmEditorSettings* d = Open();
        QCOMPARE(LookOf(d), QStringList({"DejaVu Serif", "10.5", QString::number(Cyan),
                                         QString::number(DarkRed)}));
        // The swatches show their colour as their background and hold no text.
        QCOMPARE(Shown(d->txtBackgroundColor, QPalette::Base), QColor(0, 255, 255));
        QCOMPARE(Shown(d->txtForegroundColor, QPalette::Base), QColor(128, 0, 0));
        QCOMPARE(d->txtForegroundColor->text(), QString());
        // The sample shows face and colours.
        QCOMPARE(d->txtSample->font().family(), QStringLiteral("DejaVu Serif"));
        // The sample keeps the colour values as given, while its palette holds the real colours
        // made from them. Both are checked, since either could be missed on its own.
        QCOMPARE(d->txtSample->BackColor(), Cyan);
        QCOMPARE(d->txtSample->ForeColor(), DarkRed);
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(128, 0, 0));
    }

    void theFontDialogSetsFaceAndSizeAndTheSampleTakesOnlyTheFace_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void theFontDialogSetsFaceAndSizeAndTheSampleTakesOnlyTheFace() {
        QFETCH(bool, confirm);
        frmEditorSettings* d = Open();
        // Remembered because the sample takes the new face but must keep its own size, as its
        // caption says that the font size is left out.
        const qreal sampleSize = d->txtSample->font().pointSizeF();
        if (confirm)
            platform().ExpectFontDialog(FakePlatform::FontChoice{"DejaVu Serif", 10.5f});
        else
            platform().ExpectFontDialog(std::nullopt);
        // The scripted answer stands in for the user: a choice confirms the font dialog, an empty
        // optional cancels it. The click returns after the answer has been worked into the dialog.
        d->cmdShowFont->click();
        QCOMPARE(platform().FontDialogsShown, 1);
        QCOMPARE(d->cdlEditorSettings.Flags, 3);
        QCOMPARE(d->txtFontFace->text(), confirm ? "DejaVu Serif" : "Fixedsys");
        QCOMPARE(d->txtFontSize->text(), confirm ? "10.5" : "9");
        QCOMPARE(d->txtSample->font().family(), confirm ? "DejaVu Serif" : "Fixedsys");
        QCOMPARE(d->txtSample->font().pointSizeF(), sampleSize);
        // Nothing reaches the text area or the store before Apply.
        QCOMPARE(area()->FontName(), QStringLiteral("Fixedsys"));
        QCOMPARE(StoredLook(), QStringList({"", "", "", ""}));
    }

    void theFontAndColourDialogsOpenOnTheWorkingValues() {
        PresetRecorder recorder;
        // A store of its own, apart from the harness's. Store and recorder are declared before the
        // window that uses them, so they are destroyed after it.
        SettingsStore store(harness->PathOf("recorder.conf"));
        frmMainForm other(store, recorder);
        // The harness does not load this window, so the test does it before it uses the text area.
        other.Form_Load();
        other.txtClientArea->SetFontName("DejaVu Serif");
        other.txtClientArea->SetFontSize(10.5f);
        other.txtClientArea->SetForeColor(DarkRed);
        other.mnuEditorSettings->trigger();
        frmEditorSettings* d = other.editorSettingsDialog;
        // Cancelling is enough, as the values of interest are those the dialog was opened on.
        recorder.ExpectFontDialog(std::nullopt);
        d->cmdShowFont->click();
        QCOMPARE(recorder.FontNameShown, QStringLiteral("DejaVu Serif"));
        QCOMPARE(recorder.FontSizeShown, 10.5f);
        recorder.ExpectColorDialog(std::nullopt);
        d->cmdBrowseBC->click();
        // The background was left alone, so the desktop reference itself is handed over, not the
        // colour it stands for now.
        QCOMPARE(recorder.ColorShown, Window);
        recorder.ExpectColorDialog(std::nullopt);
        d->cmdBrowseFC->click();
        QCOMPARE(recorder.ColorShown, DarkRed);
        // Needed here because cleanup looks at the harness's platform, not at this one.
        QVERIFY(recorder.ScriptDone());
    }

    void aColourDialogSetsItsSwatchAndTheSample_data() {
        QTest::addColumn<bool>("background");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("background, confirmed") << true << true;
        QTest::newRow("background, cancelled") << true << false;
        QTest::newRow("text colour, confirmed") << false << true;
        QTest::newRow("text colour, cancelled") << false << false;
    }
    void aColourDialogSetsItsSwatchAndTheSample() {
        QFETCH(bool, background);
        QFETCH(bool, confirm);
        frmEditorSettings* d = Open();
        // The two branches need a common type, so the colour is wrapped in an optional explicitly.
        platform().ExpectColorDialog(confirm ? std::optional<qint32>(Cyan) : std::nullopt);
        (background ? d->cmdBrowseBC : d->cmdBrowseFC)->click();
        QCOMPARE(platform().ColorDialogsShown, 1);
        // At most one swatch differs from its start value. With the text colour confirmed,
        // chosenBack stays Window and chosenFore becomes Cyan; with a cancelled dialog, both stay.
        const qint32 chosenBack = confirm && background ? Cyan : Window;
        const qint32 chosenFore = confirm && !background ? Cyan : WindowText;
        QCOMPARE(d->txtBackgroundColor->BackColor(), chosenBack);
        QCOMPARE(d->txtForegroundColor->BackColor(), chosenFore);
        QCOMPARE(d->txtSample->BackColor(), chosenBack);
        QCOMPARE(d->txtSample->ForeColor(), chosenFore);
        // The text area still has its old colours, as nothing was applied.
        QCOMPARE(area()->BackColor(), Window);
        QCOMPARE(area()->ForeColor(), WindowText);
    }

    void restoreDefaultAnsweredYesSetsTheDefaultsButStoresNothing() {
        // All four values are moved away from their defaults first, so each of them has to change
        // for the test to pass.
        area()->SetFontName("DejaVu Serif");
        area()->SetFontSize(14);
        area()->SetBackColor(Cyan);
        area()->SetForeColor(DarkRed);
        frmEditorSettings* d = Open();
        // The scripted answer 6 accepts the question; the next test answers 7, which declines it.
        platform().ExpectMessage("Restore Default", 6);
        d->cmdDefault->click();
        const auto& m = platform().Messages.last();
        QCOMPARE(
            m.Text,
            QStringLiteral("Do you want to change the font/background settings to the defaults?"));
        QCOMPARE(m.Style, 36);
        QCOMPARE(LookOf(d), QStringList({"Fixedsys", "9", "-2147483643", "-2147483640"}));
        QCOMPARE(d->txtSample->font().family(), QStringLiteral("Fixedsys"));
        QCOMPARE(d->txtSample->BackColor(), Window);
        QCOMPARE(d->txtSample->ForeColor(), WindowText);

        // Restoring changes just the working values, so leaving through Cancel must keep the store
        // empty and the text area as it was set above.
        d->cmdCancel->click();
        QCOMPARE(StoredLook(), QStringList({"", "", "", ""}));
        QCOMPARE(LookOfTextArea(), QStringList({"DejaVu Serif", "14", QString::number(Cyan),
                                                QString::number(DarkRed)}));
    }

    void restoreDefaultAnsweredNoChangesNothing() {
        area()->SetFontName("DejaVu Serif");
        area()->SetBackColor(Cyan);
        frmEditorSettings* d = Open();
        // Taken from the dialog itself, so that all four values are compared, including the two
        // that were left at their defaults.
        const QStringList before = LookOf(d);
        platform().ExpectMessage("Restore Default", 7);
        d->cmdDefault->click();
        QCOMPARE(LookOf(d), before);
        QCOMPARE(d->txtSample->font().family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(d->txtSample->BackColor(), Cyan);
    }

    // Each way of closing, after the user changed every value.
    void eachWayOfClosingStoresOnlyOnApply_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("applies");
        QTest::newRow("Apply button") << "apply" << true;
        QTest::newRow("Enter") << "enter" << true;
        QTest::newRow("Cancel button") << "cancel" << false;
        QTest::newRow("Esc") << "escape" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void eachWayOfClosingStoresOnlyOnApply() {
        QFETCH(QString, way);
        QFETCH(bool, applies);
        // Both windows have to be active in turn: the dialog so that Enter and Esc reach it, the
        // main window so that it can take the focus back at the end.
        QVERIFY(ShowActive(w));
        frmEditorSettings* d = Open();
        QVERIFY(ShowActive(d));
        platform().ExpectFontDialog(FakePlatform::FontChoice{"DejaVu Sans", 12});
        d->cmdShowFont->click();
        platform().ExpectColorDialog(Cyan);
        d->cmdBrowseBC->click();
        platform().ExpectColorDialog(DarkRed);
        d->cmdBrowseFC->click();
        // Taken after the three choices but before closing. The choices are still working values
        // then, so this is the text area's untouched look, which the cancelling ways must leave in
        // place.
        const QStringList designed = LookOfTextArea();
        const bool modified = w->document().IsModified();

        if (way == QLatin1String("apply"))
            d->cmdApply->click();
        else if (way == QLatin1String("enter"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (way == QLatin1String("cancel"))
            d->cmdCancel->click();
        else if (way == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            d->close();

        const QStringList chosen(
            {"DejaVu Sans", "12", QString::number(Cyan), QString::number(DarkRed)});
        // An unapplied look leaves four empty texts, which also shows that opening the dialog
        // stores nothing.
        QCOMPARE(StoredLook(), applies ? chosen : QStringList({"", "", "", ""}));
        QCOMPARE(LookOfTextArea(), applies ? chosen : designed);
        // Changing the look is not an edit of the document, so it must not lead to a question
        // about saving.
        QCOMPARE(w->document().IsModified(), modified);
        QVERIFY(!d->isVisible());
        // The dialog is hidden at once but unloaded later, so its disappearance is waited for.
        QTRY_VERIFY(!w->editorSettingsDialog);
        // The focus goes back to the main window's text area.
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QCOMPARE(QApplication::focusWidget(), area());
    }

    void withNothingStoredApplyStoresWhatRestoreDefaultAndApplyStore() {
        // Apply without any change writes all four values, the defaults here, since the store was
        // empty.
        Open()->cmdApply->click();
        const QStringList atOnce = StoredLook();
        QCOMPARE(atOnce, QStringList({"Fixedsys", "9", "-2147483643", "-2147483640"}));

        // Emptied so that the second comparison cannot pass on what the first Apply left.
        harness->Store->EraseSettings(Settings::Application);
        frmEditorSettings* d = nullptr;
        // The first dialog may still be on its way out. The macro repeats the whole expression
        // with events running in between, so Open is tried until a visible dialog comes back.
        QTRY_VERIFY((d = Open()) != nullptr && d->isVisible());
        platform().ExpectMessage("Restore Default", 6);
        d->cmdDefault->click();
        d->cmdApply->click();
        QCOMPARE(StoredLook(), atOnce);
    }

    void applyWritesAllFourKeysWhenOnlyOneValueChanged() {
        // Written after the window has loaded, so the text area does not know these values. Each
        // one differs from what the dialog shows, and a key that Apply skipped would keep its old
        // text.
        w->WriteSetting(Settings::Font, Settings::Face, "Old Face");
        w->WriteSetting(Settings::Font, Settings::Size, "30");
        w->WriteSetting(Settings::Color, Settings::Back, "255");
        w->WriteSetting(Settings::Color, Settings::Fore, "255");
        frmEditorSettings* d = Open();
        platform().ExpectColorDialog(Cyan);
        d->cmdBrowseBC->click();
        d->cmdApply->click();
        // The chosen colour and the three unchanged values all replace the old texts.
        QCOMPARE(StoredLook(),
                 QStringList({"Fixedsys", "9", QString::number(Cyan), "-2147483640"}));
    }

    void desktopColoursStayReferencesAndFollowThePalette() {
        // Declared first, so the application's palette comes back even if a check below fails.
        PaletteGuard guard;
        // Moves the background away from its default, so that restoring has something to do.
        area()->SetBackColor(Cyan);
        frmEditorSettings* d = Open();
        platform().ExpectMessage("Restore Default", 6);
        d->cmdDefault->click();

        // The palette changes while the dialog is open. The boxes must follow without being set
        // again, which works only if they hold references to desktop colours.
        QPalette dark = guard.original;
        dark.setColor(QPalette::Base, QColor(20, 20, 20));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        QApplication::setPalette(dark);
        QCOMPARE(Shown(d->txtBackgroundColor, QPalette::Base), QColor(20, 20, 20));
        QCOMPARE(Shown(d->txtForegroundColor, QPalette::Base), QColor(230, 230, 230));
        QCOMPARE(d->txtSample->palette().color(QPalette::Base), QColor(20, 20, 20));
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(230, 230, 230));

        d->cmdApply->click();
        // Apply hands over the reference, not the dark grey it stood for. A fixed colour would no
        // longer follow the second palette below.
        QCOMPARE(area()->BackColor(), Window);
        QCOMPARE(area()->ForeColor(), WindowText);
        // Differs from both the original and the dark palette, so a colour left over from either
        // would be noticed.
        QPalette light = guard.original;
        light.setColor(QPalette::Base, QColor(250, 250, 240));
        light.setColor(QPalette::Text, QColor(10, 10, 10));
        QApplication::setPalette(light);
        QCOMPARE(area()->palette().color(QPalette::Base), QColor(250, 250, 240));
        QCOMPARE(area()->palette().color(QPalette::Text), QColor(10, 10, 10));
    }

    void choosingFixedsysKeepsItsNameAndAMonospacedLook() {
        area()->SetFontName("DejaVu Serif");
        frmEditorSettings* d = Open();
        platform().ExpectFontDialog(FakePlatform::FontChoice{"Fixedsys", 9});
        d->cmdShowFont->click();
        QCOMPARE(d->txtFontFace->text(), QStringLiteral("Fixedsys"));
        // QFontInfo describes the font really used, which may be a substitute for the name asked
        // for, so the name and the look are checked separately.
        QVERIFY(QFontInfo(d->txtSample->font()).fixedPitch());
        d->cmdApply->click();
        QCOMPARE(Stored(Settings::Font, Settings::Face), QStringLiteral("Fixedsys"));
        QCOMPARE(area()->FontName(), QStringLiteral("Fixedsys"));
        QVERIFY(QFontInfo(area()->font()).fixedPitch());
    }

    void theFontDialogOpensOnTheFaceTheTextAreaShows() {
        SizeOnlyInFontDialog sizeOnly;
        SettingsStore store(harness->PathOf("sizeonly.conf"));
        // Held by pointer so that the window can be replaced later over the same store, as a
        // restart would do.
        auto other = std::make_unique<frmMainForm>(store, sizeOnly);
        other->Form_Load();
        // The family really in use, which can differ from the face name the text area keeps. The
        // font dialog can only offer fonts that exist, so it has to open on this one.
        const QFontInfo shown(other->txtClientArea->font());
        QVERIFY(shown.fixedPitch());
        other->mnuEditorSettings->trigger();
        frmEditorSettings* d = other->editorSettingsDialog;
        d->cmdShowFont->click();
        QCOMPARE(sizeOnly.FaceOpenedOn, shown.family());
        // On the upright style shown, not the first the face lists (an oblique one, say).
        QCOMPARE(sizeOnly.FontOpenedOn.italic(), shown.italic());
        QCOMPARE(sizeOnly.FontOpenedOn.weight(), shown.weight());
        d->cmdApply->click();
        // Confirming the dialog makes the family it showed the chosen face, so that name is stored
        // although the user changed just the size.
        QCOMPARE(store.ReadSetting(Settings::Application, Settings::Font, Settings::Face),
                 shown.family());
        QCOMPARE(store.ReadSetting(Settings::Application, Settings::Font, Settings::Size),
                 QStringLiteral("14"));

        // The new window is built before the old one is destroyed; the stored look is read in
        // Form_Load, when the old one is gone.
        other = std::make_unique<frmMainForm>(store, sizeOnly);
        other->Form_Load(); // the next start reads the stored look
        QVERIFY(QFontInfo(other->txtClientArea->font()).fixedPitch());
        QCOMPARE(other->txtClientArea->FontSize(), 14.0f);
        // Loading the stored look must not bring up a message.
        QVERIFY(sizeOnly.Messages.isEmpty());
    }

    void theLookChosenComesBackAtTheNextStart_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<float>("size");
        QTest::addColumn<qint32>("back");
        QTest::addColumn<qint32>("fore");
        QTest::newRow("RGB colours, half size") << "DejaVu Sans" << 10.5f << Cyan << DarkRed;
        // The references have to survive the trip through the store as negative numbers.
        QTest::newRow("desktop colours") << "Fixedsys" << 9.0f << Window << WindowText;
        // Black is 0, which must be read as a colour and not as a missing value.
        QTest::newRow("black on white")
            << "DejaVu Serif" << 16.0f << qint32(0x00FFFFFF) << qint32(0);
    }
    void theLookChosenComesBackAtTheNextStart() {
        QFETCH(QString, face);
        QFETCH(float, size);
        QFETCH(qint32, back);
        QFETCH(qint32, fore);
        frmEditorSettings* d = Open();
        // The size is scripted as a number but passes through the dialog's text box and the store
        // as text, so a half size such as 10.5 tests both conversions.
        platform().ExpectFontDialog(FakePlatform::FontChoice{face, size});
        d->cmdShowFont->click();
        platform().ExpectColorDialog(back);
        d->cmdBrowseBC->click();
        platform().ExpectColorDialog(fore);
        d->cmdBrowseFC->click();
        d->cmdApply->click();
        // Has to be noted before Destroy, which takes the text area away.
        const QStringList applied = LookOfTextArea();

        // Ends the window but keeps the harness with its store and platform, so the next window
        // finds what was stored. w must be set again before area() is used.
        harness->Destroy();
        w = &harness->Create(); // the next start reads the stored look
        QVERIFY(platform().Messages.isEmpty());
        QCOMPARE(LookOfTextArea(), applied);
        // The list above compares the two starts with each other; these compare with what was
        // chosen, in case both were wrong in the same way.
        QCOMPARE(area()->FontName(), face);
        QCOMPARE(area()->FontSize(), size);
        QCOMPARE(area()->BackColor(), back);
        QCOMPARE(area()->ForeColor(), fore);
    }

    void closingDoesNotFailWhenTheMainWindowCannotTakeTheFocus_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("minimised") << true;
        QTest::newRow("hidden") << false;
    }
    void closingDoesNotFailWhenTheMainWindowCannotTakeTheFocus() {
        QFETCH(bool, minimised);
        QVERIFY(ShowActive(w));
        frmEditorSettings* d = Open();
        // In either state the window cannot become active, so handing the focus back has no
        // effect, and the dialog must be unloaded all the same.
        if (minimised)
            w->showMinimized();
        else
            w->hide();
        d->cmdCancel->click();
        QTRY_VERIFY(!w->editorSettingsDialog);
    }

    void theMainWindowCanCloseWhileTheDialogIsOpen() {
        Open();
        // The dialog is a child of the window and goes down with it. After this, w points to
        // nothing usable, and cleanup must cope with a harness without a window.
        harness->Destroy();
        QVERIFY(!harness->Window);
    }
};

// As the class is declared in this .cpp file, moc's output is included after it.
QTEST_MAIN(tst_EditorSettings)
#include "tst_EditorSettings.moc"
