// Cost of one keystroke in an empty document and in a 50 MB one (about a million lines). A
// screenful of text shows what painting the rows shown costs, whatever the document's size.
#include "BenchSupport.h"
#include "app/ClientTextArea.h"
#include "app/frmMainForm.h"
#include "platform/QtPlatform.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Median microseconds per typed character, each followed by the repaint it causes.
double MicrosecondsPerKeystroke(frmMainForm& window, int keystrokes) {
    QList<double> samples;
    QElapsedTimer timer;
    for (int i = 0; i < keystrokes; ++i) {
        timer.start();
        QTest::keyClick(window.txtClientArea, Qt::Key_A);
        QCoreApplication::processEvents();
        samples.append(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double Measure(const QString& text) {
    QTemporaryDir folder;
    SettingsStore store(folder.path() + QStringLiteral("/Tyloran.conf"));
    QtPlatform platform;
    frmMainForm window(store, platform);
    window.Form_Load();
    window.show();
    window.txtClientArea->SetText(text);
    window.txtClientArea->SetSelection(text.size() / 2, text.size() / 2);
    window.txtClientArea->setFocus();
    QTest::qWait(50);
    MicrosecondsPerKeystroke(window, 50); // warm up
    return MicrosecondsPerKeystroke(window, 1000);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    std::printf("typing\n");
    const double empty = Measure(QString());
    Bench::Figure("keystroke, empty document", empty, "us");
    const double large = Measure(Bench::LinesOfText(50 * 1000 * 1000));
    Bench::Figure("keystroke, 50 MB document", large, "us");
    const double screenful = Measure(Bench::LinesOfText(50 * 100));
    Bench::Figure("keystroke, a screenful of text", screenful, "us");
    Bench::Figure("ratio large / empty (target <= 2)", large / empty, "x");
    Bench::Figure("ratio large / a screenful", large / screenful, "x");
    Bench::Verdict("keystroke cost within 2x", large / empty <= 2.0);
    return Bench::ExitStatus();
}
