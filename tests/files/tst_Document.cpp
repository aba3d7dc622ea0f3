/*
 * Runs Document against a fake text holder and a fake file system, so that faults can be placed at
 * an exact point of a load or save. Most tests load Path, edit the text and then act on OtherPath,
 * which shows whether an operation took over the new file or left the old one bound. What cannot
 * be asked directly, the encoding and line breaks, is checked by saving afterwards and comparing
 * bytes.
 */
#include "AddressSpaceLimit.h"
#include "FakeContent.h"
#include "FakeFileSystem.h"
#include "files/Document.h"
#include "platform/Failure.h"

#include <QTest>

#include <cerrno>
#include <new>

namespace {
const QString Path = QStringLiteral("/fake/doc.txt");
const QString OtherPath = QStringLiteral("/fake/other.txt");

// The answer to a load's question about the length, for tests that are not about asking.
bool GoOn(qint64) {
    return true;
}
} // namespace

// The document without a window: what its loads and saves give back, and what they leave.
class tst_Document : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeContent> text;
    std::unique_ptr<FakeFileSystem> disk;
    // Declared last so that it is destroyed first: it works on the text and disk above.
    std::unique_ptr<Document> document;

    // Path loaded, then its text edited.
    void LoadEdited(const QByteArray& bytes, const QString& edited) {
        disk->PutFile(Path, bytes);
        QCOMPARE(document->Load(Path, QStringLiteral("doc.txt"), GoOn).What, LoadResult::Loaded);
        // Written straight into the fake, past the document, so the modified flag has to be raised
        // by hand.
        text->Text = edited;
        document->SetModified(true);
    }

private Q_SLOTS:
    // Fresh objects for each test and data row, so a fault set on one fake disk cannot reach the
    // next.
    void init() {
        text = std::make_unique<FakeContent>();
        disk = std::make_unique<FakeFileSystem>();
        document = std::make_unique<Document>(*text, *disk);
    }

    void aLoadTakesTheTextFormatAndName() {
        // An old text and a raised flag, so that the load has something to replace and to clear.
        text->Text = QStringLiteral("before");
        document->SetModified(true);
        disk->PutFile(Path, "\xef\xbb\xbf"
                            "one\ntwo\n");
        const LoadResult result = document->Load(Path, QStringLiteral("doc.txt"), GoOn);
        QCOMPARE(result.What, LoadResult::Loaded);
        QVERIFY(!result.Problem);
        QCOMPARE(text->Text, QStringLiteral("one\ntwo\n"));
        QCOMPARE(document->FullPathToFile(), Path);
        QCOMPARE(document->Title(), QStringLiteral("doc.txt"));
        QVERIFY(document->HasFileName());
        QVERIFY(!document->IsModified());
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::None);
        // Its format is the file's: mark and line breaks come back on a save.
        text->Text = QStringLiteral("one\ntwo\nthree");
        QCOMPARE(document->Write(OtherPath, QStringLiteral("other.txt")).What, SaveResult::Saved);
        // The text ends in "three" without a line break; the save adds the last one.
        QCOMPARE(disk->Bytes(OtherPath), QByteArray("\xef\xbb\xbfone\ntwo\nthree\n"));
    }

    void aLoadAsksWithTheLengthBeforeItReads() {
        LoadEdited("old\n", QStringLiteral("edited"));
        disk->PutFile(OtherPath, "other text\n");
        qint64 asked = -1;
        // Records the length it is asked about and says no. The file below holds "other text" and
        // a line break, 11 bytes.
        const auto decline = [&asked](qint64 length) {
            asked = length;
            return false;
        };
        disk->ReadError = EIO; // a read would fail, and the load with it
        QCOMPARE(document->Load(OtherPath, QStringLiteral("other.txt"), decline).What,
                 LoadResult::Declined);
        QCOMPARE(asked, qint64(11));
        // Declining counts as no load at all: text, bound file and modified flag stay.
        QCOMPARE(text->Text, QStringLiteral("edited"));
        QCOMPARE(document->FullPathToFile(), Path);
        QVERIFY(document->IsModified());
    }

    void aFailedLoadLeavesTheDocument_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("number");
        QTest::newRow("I/O error on read")
            << Fault([](FakeFileSystem& f) { f.ReadError = EIO; }) << ErrorNumber::DeviceIO;
        QTest::newRow("I/O error after some blocks") << Fault([](FakeFileSystem& f) {
            // The file of the test has 12 bytes, so with blocks of 4 an error at 8 strikes after
            // part of it has been read.
            f.BlockBytes = 4;
            f.ReadErrorAt = 8;
            f.ReadError = EIO;
        }) << ErrorNumber::DeviceIO;
        QTest::newRow("folder refuses the read")
            << Fault([](FakeFileSystem& f) { f.ReadError = EACCES; })
            << ErrorNumber::PathFileAccess;
        // The length was still given, so the load has already passed its question when the file
        // disappears.
        QTest::newRow("vanishes between length and read")
            << Fault([](FakeFileSystem& f) { f.VanishAfterLength = true; })
            << ErrorNumber::FileNotFound;
        QTest::newRow("gone before the length")
            << Fault([](FakeFileSystem& f) { f.RemoveFile(OtherPath); })
            << ErrorNumber::FileNotFound;
        QTest::newRow("no memory for the bytes")
            << Fault([](FakeFileSystem& f) { f.ReadError = ENOMEM; }) << ErrorNumber::OutOfMemory;
    }
    void aFailedLoadLeavesTheDocument() {
        QFETCH(Fault, fault);
        QFETCH(int, number);
        // CR LF here against UTF-16 in the other file: were the format taken over before the load
        // had succeeded, the save at the end would show it.
        LoadEdited("old\r\n", QStringLiteral("edited"));
        // Counted after the first load, so any later rise means the failed load touched the text,
        // even if it put the same text back.
        const int textsSet = text->TextsSet;
        // The length is given because the bytes contain zeros, at the first of which a plain
        // literal would end: 2 for the mark and 5 times 2 for the letters.
        disk->PutFile(OtherPath, QByteArray("\xff\xfeo\0t\0h\0e\0r\0", 12));
        // Set only now, so that loading the first file is not hit by it.
        fault(*disk);
        const LoadResult result = document->Load(OtherPath, QStringLiteral("other.txt"), GoOn);
        QCOMPARE(result.What, LoadResult::Failed);
        QVERIFY(result.Problem);
        QCOMPARE(result.Problem->Number, number);
        QCOMPARE(text->TextsSet, textsSet);
        QCOMPARE(text->Text, QStringLiteral("edited"));
        QCOMPARE(document->FullPathToFile(), Path);
        QCOMPARE(document->Title(), QStringLiteral("doc.txt"));
        QVERIFY(document->IsModified());
        // The format is still the bound file's.
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        QCOMPARE(disk->Bytes(Path), QByteArray("edited\r\n"));
    }

    // What a text will cost is judged before it is decoded: one that fits in the memory left
    // loads, one that does not fails and leaves the document as it was.
    void aTextIsTakenWhereItFitsAndRefusedBeforeItIsSetWhereNot_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("loads");
        // Decoded text takes two bytes a character. 8 million bytes become 16 million and fit in
        // 48 MiB, about 50 million; 40 million bytes would fit by themselves, but their 80 million
        // of text do not.
        QTest::newRow("within the memory left") << qsizetype(8000000) << true;
        QTest::newRow("beyond the memory left") << qsizetype(40000000) << false;
    }
    void aTextIsTakenWhereItFitsAndRefusedBeforeItIsSetWhereNot() {
        QFETCH(qsizetype, size);
        QFETCH(bool, loads);
        LoadEdited("old\n", QStringLiteral("edited"));
        const int textsSet = text->TextsSet;
        disk->PutFile(OtherPath, QByteArray(size, '\n'));
        LoadResult result;
        {
            // Confined to this block so that the comparisons and the second load run without the
            // limit.
            const AddressSpaceLimit limit(qint64(48) << 20);
            QVERIFY(limit.IsSet());
            result = document->Load(OtherPath, QStringLiteral("other.txt"), GoOn);
        }
        if (loads) {
            QCOMPARE(result.What, LoadResult::Loaded);
            QCOMPARE(text->Text.size(), size);
            QCOMPARE(document->FullPathToFile(), OtherPath);
            return;
        }
        QCOMPARE(result.What, LoadResult::Failed);
        QCOMPARE(result.Problem->Number, ErrorNumber::OutOfMemory);
        // The text was not set at all, so the refusal came before the old text was given up.
        QCOMPARE(text->TextsSet, textsSet);
        QCOMPARE(document->FullPathToFile(), Path);
        QVERIFY(document->IsModified());
        // With the memory back, the same file loads.
        QCOMPARE(document->Load(OtherPath, QStringLiteral("other.txt"), GoOn).What,
                 LoadResult::Loaded);
        QCOMPARE(text->Text.size(), size);
    }

    void aSaveWritesTheFormatAndBindsTheFile() {
        LoadEdited("old\r\n", QStringLiteral("new\nlines"));
        const SaveResult result = document->Write(OtherPath, QStringLiteral("other.txt"));
        QCOMPARE(result.What, SaveResult::Saved);
        QVERIFY(!result.Problem);
        // The text holds plain LF; the CR of each break comes from the format of the file loaded,
        // as does the break added at the end.
        QCOMPARE(disk->Bytes(OtherPath), QByteArray("new\r\nlines\r\n"));
        // Saving under another name leaves the file loaded first as it was.
        QCOMPARE(disk->Bytes(Path), QByteArray("old\r\n"));
        QCOMPARE(document->FullPathToFile(), OtherPath);
        QCOMPARE(document->Title(), QStringLiteral("other.txt"));
        QVERIFY(!document->IsModified());
        QCOMPARE(document->ChangeOnDisk(OtherPath), Document::DiskChange::None);
    }

    void aTextItsEncodingCannotHoldIsSavedAsUtf8FromThenOn() {
        // The lone E9 is not UTF-8, so the file loads in an older encoding, which has no place for
        // the character U+65E5 added by the edit.
        LoadEdited("caf\xe9\n", QString::fromUtf16(u"caf\u00e9 \u65e5\n"));
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        QCOMPARE(disk->Bytes(Path), QByteArray("caf\xc3\xa9 \xe6\x97\xa5\n"));
        // A text the old encoding could hold again stays in UTF-8.
        text->Text = QString::fromUtf16(u"caf\u00e9");
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        // C3 A9 and not E9: the save before changed the document's encoding for good.
        QCOMPARE(disk->Bytes(Path), QByteArray("caf\xc3\xa9\n"));
    }

    void aFailedSaveLeavesTheFileAndTheDocument_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("number");
        QTest::newRow("disk full at once")
            << Fault([](FakeFileSystem& f) { f.WriteFailsAfter = 0; }) << ErrorNumber::DiskFull;
        // Half of the 3 MiB text the test saves, so pieces have already been written when the disk
        // fills.
        QTest::newRow("short write in the middle")
            << Fault([](FakeFileSystem& f) { f.WriteFailsAfter = 1536 * 1024; })
            << ErrorNumber::DiskFull;
        QTest::newRow("I/O error in the middle") << Fault([](FakeFileSystem& f) {
            f.WriteFailsAfter = 100000;
            f.WriteError = EIO;
        }) << ErrorNumber::DeviceIO;
        // The bytes have been written by then; the target must still hold its old content, as it
        // is replaced only by the commit.
        QTest::newRow("commit fails")
            << Fault([](FakeFileSystem& f) { f.CommitError = EIO; }) << ErrorNumber::DeviceIO;
        QTest::newRow("commit finds the disk full")
            << Fault([](FakeFileSystem& f) { f.CommitError = ENOSPC; }) << ErrorNumber::DiskFull;
        QTest::newRow("folder refuses the file")
            << Fault([](FakeFileSystem& f) { f.OpenError = EACCES; })
            << ErrorNumber::PathFileAccess;
        // ENOENT on opening for a write means the folder is missing, so it maps to PathNotFound,
        // whereas a missing file on a load gives FileNotFound.
        QTest::newRow("folder gone")
            << Fault([](FakeFileSystem& f) { f.OpenError = ENOENT; }) << ErrorNumber::PathNotFound;
    }
    void aFailedSaveLeavesTheFileAndTheDocument() {
        QFETCH(Fault, fault);
        QFETCH(int, number);
        // Long enough for the encoder to hand out more than one piece.
        const QString longText(3 << 20, QLatin1Char('n'));
        LoadEdited("old\n", longText);
        // A file already stands at the target, so a save that cut it short or wrote part of it
        // would show.
        disk->PutFile(OtherPath, "theirs\n");
        fault(*disk);
        const SaveResult result = document->Write(OtherPath, QStringLiteral("other.txt"));
        QCOMPARE(result.What, SaveResult::Failed);
        QVERIFY(result.Problem);
        QCOMPARE(result.Problem->Number, number);
        QCOMPARE(disk->Bytes(OtherPath), QByteArray("theirs\n"));
        QCOMPARE(disk->Commits, 0);
        // Binding to the new name waits for success; otherwise the next plain save would go to a
        // file that was never written.
        QCOMPARE(document->FullPathToFile(), Path);
        QCOMPARE(document->Title(), QStringLiteral("doc.txt"));
        QVERIFY(document->IsModified());
        // A later save goes through, to the file still bound.
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        // One byte a letter in this text, plus the line break added at the end.
        QCOMPARE(disk->Bytes(Path).size(), longText.size() + 1);
    }

    void theFileOnDiskIsComparedWithTheOneLastReadOrWritten() {
        // No file has been read or written yet, so there is nothing to differ from.
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::None);
        LoadEdited("old\n", QStringLiteral("mine"));
        // The same bytes put again still count as a change: the file's identity is compared, not
        // its content.
        disk->PutFile(Path, "old\n");
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::Changed);
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::None);
        disk->RemoveFile(Path);
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::Gone);
        document->Clear();
        // Clear forgets the file last read, so even a missing one is no longer a change.
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::None);
    }

    // A reload leaves the text to the caller, which keeps it undoable, and takes the file.
    void aReloadHandsOverTheTextAndTakesTheFileAgain() {
        LoadEdited("old\n", QStringLiteral("edited"));
        const int textsSet = text->TextsSet;
        disk->PutFile(Path, QByteArray("\xff\xfet\0h\0e\0i\0r\0s\0\r\0\n\0", 16));
        QString taken;
        // The callback receives the text and the document does not set it itself, which is why
        // TextsSet must stay the same below.
        const LoadResult result =
            document->Reload([&taken](TextBuffer text) { taken = text.Text(); });
        QCOMPARE(result.What, LoadResult::Loaded);
        QCOMPARE(taken, QStringLiteral("theirs\n"));
        QCOMPARE(text->TextsSet, textsSet);
        QCOMPARE(document->FullPathToFile(), Path);
        QCOMPARE(document->Title(), QStringLiteral("doc.txt"));
        // Cleared by the reload itself, although the fake still holds the edited text at this
        // point.
        QVERIFY(!document->IsModified());
        // The identity is that of the file as it is now; keeping the old one would report the same
        // change again.
        QCOMPARE(document->Identity(), std::optional(disk->StateOf(Path).Identity));
        QCOMPARE(document->ChangeOnDisk(Path), Document::DiskChange::None);
        text->Text = taken;
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        // Same bytes as put on the disk, so the reload took over the encoding and line breaks
        // along with the text.
        QCOMPARE(disk->Bytes(Path), QByteArray("\xff\xfet\0h\0e\0i\0r\0s\0\r\0\n\0", 16));
    }

    void aFailedReloadLeavesTheDocument_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("throwsInTake");
        QTest::addColumn<int>("number");
        QTest::newRow("I/O error on read") << Fault([](FakeFileSystem& f) { f.ReadError = EIO; })
                                           << false << ErrorNumber::DeviceIO;
        QTest::newRow("the file gone") << Fault([](FakeFileSystem& f) { f.RemoveFile(Path); })
                                       << false << ErrorNumber::FileNotFound;
        // The disk works here; it is the caller's callback that runs out of memory, and the reload
        // has to turn the exception into a failed result.
        QTest::newRow("no memory to take the text")
            << Fault([](FakeFileSystem&) {}) << true << ErrorNumber::OutOfMemory;
    }
    void aFailedReloadLeavesTheDocument() {
        QFETCH(Fault, fault);
        QFETCH(bool, throwsInTake);
        QFETCH(int, number);
        LoadEdited("old\r\n", QStringLiteral("edited"));
        const std::optional<FileIdentity> loaded = document->Identity();
        disk->PutFile(Path, "theirs\n");
        fault(*disk);
        bool taken = false;
        const LoadResult result = document->Reload([&](TextBuffer) {
            taken = true;
            if (throwsInTake)
                throw std::bad_alloc();
        });
        QCOMPARE(result.What, LoadResult::Failed);
        QCOMPARE(result.Problem->Number, number);
        // A failed read must not reach the callback; only the row that throws inside it does.
        QCOMPARE(taken, throwsInTake);
        // With the old identity kept, the change on disk stays visible and can be offered again.
        QCOMPARE(document->Identity(), loaded);
        // Changed or Gone depending on the row, so only None is ruled out.
        QVERIFY(document->ChangeOnDisk(Path) != Document::DiskChange::None);
        QVERIFY(document->IsModified());
        // The format is still the one loaded.
        QCOMPARE(document->Write(Path, QStringLiteral("doc.txt")).What, SaveResult::Saved);
        // The CR LF of the first load, not the LF of the file that failed to replace it.
        QCOMPARE(disk->Bytes(Path), QByteArray("edited\r\n"));
    }

    void clearingLeavesANewDocument() {
        // Loaded from a file that is not UTF-8, so a leftover encoding would show in the save
        // below.
        LoadEdited("caf\xe9\r\n", QStringLiteral("edited"));
        document->Clear();
        QCOMPARE(text->Text, QString());
        QVERIFY(document->IsEmpty());
        QCOMPARE(document->FullPathToFile(), QString());
        QCOMPARE(document->Title(), QString());
        QVERIFY(!document->HasFileName());
        QVERIFY(!document->IsModified());
        // A new document is written in UTF-8 with CR LF.
        text->Text = QString::fromUtf16(u"caf\u00e9\nau lait");
        QCOMPARE(document->Write(OtherPath, QStringLiteral("other.txt")).What, SaveResult::Saved);
        // The accented letter was the single byte E9 in the file loaded; C3 A9 here shows that
        // Clear dropped that encoding.
        QCOMPARE(disk->Bytes(OtherPath), QByteArray("caf\xc3\xa9\r\nau lait\r\n"));
    }
};

// The fakes stand in for window and disk, so no GUI application is created.
QTEST_GUILESS_MAIN(tst_Document)
#include "tst_Document.moc"
