/*
 * Writes records with BatchEncoder and reads them back with ParseRecord, whole, cut or damaged. A
 * record is a header followed by frames, one for each batch, and each frame has an 8-byte header
 * with length and checksum, or a 16-byte one for very long payloads. The first batch has to begin
 * with the document, which is why the encoders here call Document before anything else if their
 * bytes are to be read. A snapshot makes the edits before it void. MakeSample builds records whose
 * batch ends are known, and the tests of cuts and damage compare the reader's result with the
 * batches that end before the harm.
 */
#include "recovery/Crc32.h"
#include "recovery/EditTarget.h"
#include "recovery/RecordFormat.h"
#include "text/TextBuffer.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

namespace {

// Every field is filled with a value that is easily spoilt: an Id with its top bit set, a negative
// number in the identity, and a path that is not valid UTF-8, which must come back byte for byte
// and not by way of a QString.
RecordedDocument Bound() {
    RecordedDocument document;
    document.Id = 0xfedcba9876543210ULL;
    document.Title = QStringLiteral("caf\u00e9 \u6587.txt");
    document.HasFileName = true;
    document.Path = QByteArray("/home/ann/caf\xe9 \xe6\x96\x87.txt");
    document.Identity = FileIdentity{2049, 1234567, 200000000, -5, 999999999};
    document.StartsFromFile = true;
    document.Format = {TextEncoding::Utf16BE, true, LineBreak::Cr};
    return document;
}

RecordContents Read(const QByteArray& bytes) {
    return ParseRecord(bytes);
}

// These helpers leave the fields a kind does not use at zero or empty, as the reader does, so that
// whole edits can be compared.
RecordedEdit Insert(qint64 position, const QString& text) {
    return {RecordedEdit::Insert, position, 0, text, {}};
}
RecordedEdit Remove(qint64 position, qint64 length) {
    return {RecordedEdit::Remove, position, length, {}, {}};
}
// The places are all in Positions; Position itself stays 0.
RecordedEdit ReplaceEach(qint64 length, const QString& text, std::vector<qint64> positions) {
    return {RecordedEdit::ReplaceEach, 0, length, text, std::move(positions)};
}

// A record of a few batches, as a document typed into and flushed now and then would leave.
struct SampleRecord {
    QByteArray Bytes;
    std::vector<qsizetype> BatchEnds; // where each whole batch ends
    // Same index as BatchEnds: the edits in the batch that ends there.
    std::vector<std::vector<RecordedEdit>> Batches;
};

// The edits fit a text that starts empty and grows from batch to batch. Equal seeds give equal
// records.
SampleRecord MakeSample(QRandomGenerator& random, int batches) {
    SampleRecord sample;
    sample.Bytes = RecordHeader();
    // Only the length of the text is tracked, which is enough to keep each edit inside it.
    qint64 length = 0;
    for (int b = 0; b < batches; ++b) {
        BatchEncoder encoder(1700000000000 + b);
        // Only the first batch holds the document, so a reader that loses that batch has nothing
        // to apply the later ones to.
        if (b == 0)
            encoder.Document(RecordedDocument());
        std::vector<RecordedEdit> edits;
        const int count = 1 + int(random.bounded(4));
        for (int e = 0; e < count; ++e) {
            if (length > 0 && random.bounded(3) == 0) {
                const qint64 at = random.bounded(length);
                // From 1 to 5 units within the text: with length 8 and at 6 it is 1 or 2.
                const qint64 size = 1 + random.bounded(qMin<qint64>(length - at, 5));
                edits.push_back(Remove(at, size));
                length -= size;
            } else {
                QString text;
                // About a third of the units are CJK, the rest small letters, so that texts of one
                // byte a unit and wider ones both occur.
                for (int i = 0, n = 1 + int(random.bounded(6)); i < n; ++i)
                    text += QChar(char16_t(random.bounded(3) == 0 ? 0x4e00 + random.bounded(50)
                                                                  : 'a' + random.bounded(26)));
                edits.push_back(Insert(random.bounded(length + 1), text));
                length += text.size();
            }
        }
        for (const RecordedEdit& edit : edits)
            encoder.Edit(edit);
        sample.Bytes += encoder.Frame();
        // Counted from the start of the record, its header included, so it can be compared with a
        // file size.
        sample.BatchEnds.push_back(sample.Bytes.size());
        sample.Batches.push_back(edits);
    }
    return sample;
}

// The edits of the first n batches.
std::vector<RecordedEdit> FirstBatches(const SampleRecord& sample, size_t n) {
    std::vector<RecordedEdit> edits;
    for (size_t b = 0; b < n; ++b)
        edits.insert(edits.end(), sample.Batches[b].begin(), sample.Batches[b].end());
    return edits;
}

// A batch counts if it ends at or before size. With ends at 40, 70 and 95, a size of 70 gives 2
// and 69 gives 1. The ends rise, so the first one beyond size settles it.
size_t WholeBatchesWithin(const SampleRecord& sample, qsizetype size) {
    size_t n = 0;
    while (n < sample.BatchEnds.size() && sample.BatchEnds[n] <= size)
        ++n;
    return n;
}

} // namespace

// The bytes of a recovery record, written and read back: every field kept exactly, edits
// stored compactly, and whatever is torn or damaged cut off after the last whole batch.
class tst_RecordFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aDocumentReadsBackAsWritten_data() {
        QTest::addColumn<bool>("bound");
        QTest::newRow("bound to a file") << true;
        QTest::newRow("untitled") << false;
    }
    void aDocumentReadsBackAsWritten() {
        QFETCH(bool, bound);
        RecordedDocument document = bound ? Bound() : RecordedDocument();
        if (!bound) {
            document.Id = 7;
            document.Title = QStringLiteral("Untitled");
        }
        // A time before the epoch, to show that the sign is kept.
        BatchEncoder encoder(-12);
        encoder.Document(document);
        const RecordContents contents = Read(RecordHeader() + encoder.Frame());
        QVERIFY(contents.HasDocument);
        QVERIFY(!contents.Damaged());
        QCOMPARE(contents.Document, document);
        QCOMPARE(contents.LastChangeMilliseconds, qint64(-12));
        QVERIFY(contents.Edits.empty());
        QVERIFY(!contents.Snapshot);
    }

    void textsReadBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mostBytes"); // what the text may take, besides its few heading bytes
        QTest::newRow("ASCII") << QStringLiteral("plain text\n") << 11;
        QTest::newRow("Latin-1, a byte each") << QStringLiteral("caf\u00e9 \u00ff") << 6;
        // The dash rules out a byte a unit. UTF-8 takes 13 bytes here, UTF-16 would take 20 for
        // the 10 units.
        QTest::newRow("mostly ASCII, as UTF-8") << QStringLiteral("na\u00efve \u2014 ok") << 14;
        // Four units of 3 bytes each would be 12 in UTF-8, so 8 can only be met by UTF-16.
        QTest::newRow("CJK, as UTF-16") << QStringLiteral("\u6587\u5b57\u6587\u5b57") << 8;
        // The pair takes 4 bytes in UTF-8, 6 with the two letters, against 8 in UTF-16.
        QTest::newRow("astral") << QStringLiteral("a\U0001F600b") << 6;
        // UTF-8 has no valid form for half a pair, so the text must go out as UTF-16, 2 bytes for
        // each of its 4 units, although the letters alone would be shorter in UTF-8.
        QTest::newRow("a lone high surrogate")
            << QString(QChar(0xD800)) + QStringLiteral("abc") << 8;
        QTest::newRow("a lone low surrogate at the end")
            << QStringLiteral("x") + QChar(0xDFFF) << 4;
        QTest::newRow("U+FDD0, U+FFFE and U+2029") << QStringLiteral("\uFDD0\uFFFE\u2029") << 9;
        QTest::newRow("empty") << QString() << 0;
    }
    void textsReadBackExactly() {
        QFETCH(QString, text);
        QFETCH(int, mostBytes);
        BatchEncoder encoder(0);
        encoder.Document(RecordedDocument());
        // Taken after the document, so that the difference below is the cost of the edit alone.
        const qsizetype before = encoder.Size();
        encoder.Edit(Insert(0, text));
        // The 6 bytes on top are the room left for what goes with the text, such as its position
        // and length.
        QVERIFY2(encoder.Size() - before <= mostBytes + 6,
                 qPrintable(QString::number(encoder.Size() - before)));
        // Voids the insertion measured above, so only the edit written after it is read back.
        encoder.Snapshot(text);
        encoder.Edit(Insert(text.size(), text));
        const RecordContents contents = Read(RecordHeader() + encoder.Frame());
        QVERIFY(!contents.Damaged());
        // The fallback text tells a snapshot that is missing from one that is empty, which the
        // last row needs.
        QCOMPARE(contents.Snapshot.value_or(QStringLiteral("none")), text);
        QCOMPARE(contents.Edits.size(), size_t(1));
        QCOMPARE(contents.Edits[0], Insert(text.size(), text));
    }

    // Written from the buffer's pieces on the disk's thread, a snapshot must take the form and
    // the bytes the whole text would, whatever the pieces cut: a pair, a run of Latin-1.
    void aSnapshotOfPiecesIsWrittenAsItsWholeTextWouldBe_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pieceSize");
        const QString latin1 = QStringLiteral("caf\u00e9 au lait, \u00ff\n");
        const QString mostlyAscii = QStringLiteral("na\u00efve \u2014 ok, ") + latin1;
        const QString cjk = QStringLiteral("\u6587\u5b57\u6587\u5b57\u6587");
        QTest::newRow("ASCII") << QStringLiteral("plain text\nand more\n") << 4;
        QTest::newRow("Latin-1") << latin1 << 3;
        QTest::newRow("Latin-1 and wider pieces, as UTF-8") << mostlyAscii << 2;
        QTest::newRow("CJK and Latin-1 pieces, as UTF-16") << cjk + QStringLiteral("ab") + cjk << 3;
        // The halves of the pair are units 2 and 3, so a piece that ends after 3 units parts them.
        // Encoding each piece alone would spoil the character.
        QTest::newRow("a pair cut by a piece's end, as UTF-8")
            << QStringLiteral("ab\U0001F600c, and plain text after") << 3;
        // Cut at the same place, but wide enough to turn the choice: UTF-16 takes 12 bytes for the
        // 6 units, UTF-8 would take 16.
        QTest::newRow("a pair cut by a piece's end, as UTF-16")
            << QStringLiteral("\u6587\u6587\U0001F600\u6587\u6587") << 3;
        // Here the half pair at the end of one piece is not completed by the next, so the writer
        // may not wait for a partner that never comes.
        QTest::newRow("a lone high surrogate before a Latin-1 piece")
            << QStringLiteral("\u6587\u6587") + QChar(0xD800) + QStringLiteral("abcdef") << 3;
        QTest::newRow("a lone high surrogate at the end")
            << QStringLiteral("abcdef") + QChar(0xD83D) << 3;
        QTest::newRow("a lone low surrogate") << QStringLiteral("abc") + QChar(0xDE00) + "d" << 2;
        QTest::newRow("one piece of many kinds")
            << mostlyAscii + cjk + QStringLiteral("\U0001F600") << 4096;
        QTest::newRow("empty") << QString() << 4;
        // Megabytes, so that the bytes go out in several blocks.
        QTest::newRow("megabytes of Latin-1") << latin1.repeated(200000) << 4096;
        // The repeated group is 8 units long and 1001 is 125 times 8 plus 1, so a boundary every
        // 1001 units moves on by one unit within the group each time and falls inside a pair at
        // every eighth.
        QTest::newRow("megabytes as UTF-8, pairs cut by pieces' and blocks' ends")
            << QStringLiteral("ab\U0001F600cde\u00e9").repeated(400000) << 1001;
        // The group of 7 units takes 14 bytes in UTF-16 and 19 in UTF-8, so UTF-16 is the shorter
        // form.
        QTest::newRow("megabytes as UTF-16")
            << QString(cjk + QStringLiteral("\U0001F600")).repeated(300000) << 777;
    }
    void aSnapshotOfPiecesIsWrittenAsItsWholeTextWouldBe() {
        QFETCH(QString, text);
        QFETCH(int, pieceSize);
        TextBuffer buffer(text, pieceSize);
        // An edit leaves pieces of both kinds side by side, some sharing storage, some not.
        const qsizetype middle = buffer.Length() / 2;
        // Put in and taken out again, so the text stays the same while the pieces around the
        // middle are split. In an empty text the middle is 0 and both calls still fit.
        buffer.Insert(middle, u"\u00e9");
        buffer.Remove(middle, 1);
        QCOMPARE(buffer.Text(), text);
        BatchEncoder whole(0);
        whole.Snapshot(text);
        BatchEncoder pieces(0);
        pieces.Snapshot(buffer.Slice(0, buffer.Length()));
        // Whole frames are compared, checksum included; both encoders got the same time, so only
        // the snapshot could make them differ. As hex, a mismatch can be read in the test's
        // output.
        QCOMPARE(pieces.Frame().toHex(), whole.Frame().toHex());
        // A third encoder, because the two above hold no document and the reader would take their
        // batch for damage.
        BatchEncoder first(0);
        first.Document(RecordedDocument());
        first.Snapshot(buffer.Slice(0, buffer.Length()));
        const RecordContents contents = Read(RecordHeader() + first.Frame());
        QCOMPARE(contents.Snapshot.value_or(QStringLiteral("none")), text);
    }

    // Collects each write with its offset in the frame, then puts the frame together from them and
    // compares it with the one Frame builds in memory.
    void aFrameIsWrittenInBlocksWithItsHeaderLast() {
        // 12 units repeated 300000 times, 3.6 million in all, so the slice of 3 million inserted
        // below fits and the frame needs many blocks.
        TextBuffer buffer(QStringLiteral("caf\u00e9 \u6587 line\n").repeated(300000), 4096);
        BatchEncoder batch(5);
        batch.Document(RecordedDocument());
        batch.Edit(Insert(0, QStringLiteral("before")));
        batch.Snapshot(buffer.Slice(0, buffer.Length()));
        batch.Edit(Remove(3, 2));
        // Takes a slice of the buffer where Edit takes a QString, so a long insertion goes through
        // the same writing in blocks as the snapshot.
        batch.Insert(1, buffer.Slice(10, 3000000));
        struct Write {
            qint64 Offset;
            QByteArray Bytes;
        };
        std::vector<Write> writes;
        QVERIFY(batch.WriteFrame([&writes](QByteArrayView bytes, qint64 offset) {
            writes.push_back({offset, bytes.toByteArray()});
            return true;
        }));
        // The header comes after the whole payload, so a frame whose writing stops halfway has no
        // length and checksum to make it look whole.
        QCOMPARE(writes.back().Offset, qint64(0));
        QCOMPARE(writes.back().Bytes.size(), qsizetype(8));
        // Nothing near the text's size is ever held in another form.
        qsizetype largest = 0;
        QByteArray joined(batch.FrameSize(), '\0');
        // The payload starts after the 8 bytes kept free for the header.
        qint64 end = 8;
        for (const Write& write : writes) {
            largest = qMax(largest, write.Bytes.size());
            std::copy(write.Bytes.begin(), write.Bytes.end(), joined.begin() + write.Offset);
            // Leaves out the header, which goes back to the start. All other writes must follow
            // each other without a gap or an overlap.
            if (write.Offset != 0) {
                QCOMPARE(write.Offset, end);
                end += write.Bytes.size();
            }
        }
        QCOMPARE(end, batch.FrameSize());
        // A block of 1 MiB may overrun by one piece: 4096 units at 3 bytes each, the most UTF-8
        // needs for a unit, which makes 1060864 bytes.
        QVERIFY2(largest < (qsizetype(1) << 20) + 3 * 4096, qPrintable(QString::number(largest)));
        QVERIFY(joined == batch.Frame());
        const RecordContents contents = Read(RecordHeader() + joined);
        QVERIFY(!contents.Damaged());
        QCOMPARE(contents.Snapshot.value_or(QString()), buffer.Text());
        // The insertion of "before" is void, as the snapshot follows it. The removal and the long
        // insertion are left, in that order.
        QCOMPARE(contents.Edits.size(), size_t(2));
        QCOMPARE(contents.Edits[1].Text, buffer.Text(10, 3000000));
    }

    void aFrameWhoseWriteFailsGetsNoHeader() {
        BatchEncoder batch(0);
        batch.Document(RecordedDocument());
        // 3 MiB of text, so that the payload takes more than the two writes allowed below.
        batch.Snapshot(TextSlice(QStringLiteral("x").repeated(3 << 20)));
        int writes = 0;
        bool headerWritten = false;
        QVERIFY(!batch.WriteFrame([&](QByteArrayView, qint64 offset) {
            headerWritten = headerWritten || offset == 0;
            // The first write succeeds and the second fails. The count must then stay at 2: a
            // failure ends the writing at once and is passed on as false.
            return ++writes < 2;
        }));
        QCOMPARE(writes, 2);
        QVERIFY(!headerWritten);
    }

    void aPayloadOfFourGibibytesOrMoreHasItsLengthInSixtyFourBits_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QByteArray>("header");
        // The largest length that fits the short form: 4 bytes, lowest first, then 4 bytes that
        // hold the checksum, still zero here.
        QTest::newRow("short") << qint64(0xFFFFFFFE) << QByteArray::fromHex("feffffff00000000");
        // This length would look the same as the mark of the long form, four bytes of ff, so it
        // already needs the 64-bit field after the checksum.
        QTest::newRow("4 GiB - 1")
            << qint64(0xFFFFFFFF) << QByteArray::fromHex("ffffffff00000000ffffffff00000000");
        // 5 GiB is 0x140000000, which gives 00 00 00 40 01 00 00 00 with the lowest byte first.
        QTest::newRow("5 GiB") << qint64(5) * (qint64(1) << 30)
                               << QByteArray::fromHex("ffffffff000000000000004001000000");
    }
    void aPayloadOfFourGibibytesOrMoreHasItsLengthInSixtyFourBits() {
        QFETCH(qint64, size);
        QFETCH(QByteArray, header);
        QCOMPARE(FrameHeader(size).toHex(), header.toHex());
    }

    // Builds the long header by hand around a short payload, so the reader's side of the long form
    // can be tested without 4 GiB of data.
    void aLongFrameIsRead() {
        BatchEncoder batch(9);
        batch.Document(Bound());
        batch.Edit(Insert(0, QStringLiteral("long")));
        // Drops the short header of 8 bytes, which leaves the payload for the new one.
        const QByteArray payload = batch.Frame().sliced(8);
        QByteArray frame = QByteArray::fromHex("ffffffff00000000");
        QByteArray length(8, '\0');
        qToLittleEndian<quint64>(quint64(payload.size()), length.data());
        // The checksum runs on from one part to the next, the innermost call first: the 4 bytes of
        // the mark, the 8 of the length, then the payload. Its own 4 bytes are left out, as they
        // are not known yet.
        const quint32 crc = Crc32(payload, Crc32(length, Crc32(frame.first(4))));
        qToLittleEndian<quint32>(crc, frame.data() + 4);
        const RecordContents contents = Read(RecordHeader() + frame + length + payload);
        QVERIFY(!contents.Damaged());
        QCOMPARE(contents.Edits, std::vector({Insert(0, QStringLiteral("long"))}));
        // Damaged in its 64-bit length: the checksum covers it.
        length[0] = char(length[0] ^ 1);
        // The old checksum is kept while the length differs in one bit, so the frame must be
        // refused.
        QVERIFY(Read(RecordHeader() + frame + length + payload).Damaged());
    }

    // The snapshot stands in the middle of the second batch, so it has to void edits of its own
    // batch as well as those of the first, and keep the ones that follow it in both later batches.
    void editsAfterASnapshotReplaceThoseBefore() {
        BatchEncoder first(1);
        first.Document(RecordedDocument());
        first.Edit(Insert(0, QStringLiteral("lost")));
        BatchEncoder second(2);
        second.Edit(Remove(0, 2));
        second.Snapshot(QStringLiteral("all"));
        second.Edit(Remove(1, 1));
        BatchEncoder third(3);
        third.Edit(Insert(2, QStringLiteral("!")));
        const RecordContents contents =
            Read(RecordHeader() + first.Frame() + second.Frame() + third.Frame());
        QCOMPARE(contents.Snapshot, std::optional(QStringLiteral("all")));
        QCOMPARE(contents.Edits, std::vector({Remove(1, 1), Insert(2, QStringLiteral("!"))}));
        // The time of the last batch read, not that of the snapshot.
        QCOMPARE(contents.LastChangeMilliseconds, qint64(3));
    }

    void replacingAMillionHitsCostsTheirPositionsNotTheText() {
        // "cat" every 48 units or so, as in 50 MB of words.
        std::vector<qint64> positions;
        QRandomGenerator random(7);
        qint64 at = 0;
        for (int i = 0; i < 1000000; ++i) {
            // Gaps run from 3 to 92, so each fits one byte and a million of them take about
            // 1000000 bytes, under the limit of 1400000. Positions stored whole at 8 bytes each
            // would take 8 million.
            at += 3 + random.bounded(90);
            positions.push_back(at);
        }
        const RecordedEdit edit = ReplaceEach(3, QStringLiteral("dog"), positions);
        BatchEncoder encoder(0);
        encoder.Document(RecordedDocument());
        const qsizetype before = encoder.Size();
        encoder.Edit(edit);
        // One byte for each gap below 128, two for the rest: far below the text's 100 MB.
        QVERIFY2(encoder.Size() - before < 1400000,
                 qPrintable(QString::number(encoder.Size() - before)));
        const RecordContents contents = Read(RecordHeader() + encoder.Frame());
        QCOMPARE(contents.Edits.size(), size_t(1));
        QVERIFY(contents.Edits[0] == edit);
    }

    void replacementsOfTheirOwnReadBackAsWritten_data() {
        QTest::addColumn<RecordedEdit>("edit");
        // The 9 units share out as Cat, cAT and CAT. The first two places touch, 2 + 3 = 5, which
        // is allowed.
        QTest::newRow("Latin-1 texts") << RecordedEdit{
            RecordedEdit::ReplaceEachOwn, 0, 3, QStringLiteral("CatcATCAT"), {2, 5, 40}};
        QTest::newRow("wide texts") << RecordedEdit{
            RecordedEdit::ReplaceEachOwn, 0, 1, QStringLiteral("\u6587\u5b57\u00e9"), {0, 1, 7}};
        // With nothing replaced, equal positions do not overlap. "ab" and "cd" both go in at 4.
        QTest::newRow("at one place, replacing nothing")
            << RecordedEdit{RecordedEdit::ReplaceEachOwn, 0, 0, QStringLiteral("abcd"), {4, 4}};
    }
    void replacementsOfTheirOwnReadBackAsWritten() {
        QFETCH(RecordedEdit, edit);
        BatchEncoder encoder(0);
        encoder.Document(RecordedDocument());
        encoder.Edit(edit);
        // The same length, text and positions under the other kind, so the two edits can be told
        // apart only by the kind that was written.
        encoder.Edit(ReplaceEach(edit.Length, edit.Text, edit.Positions));
        const RecordContents contents = Read(RecordHeader() + encoder.Frame());
        QVERIFY(!contents.Damaged());
        QCOMPARE(contents.Edits.size(), size_t(2));
        QVERIFY(contents.Edits[0] == edit);
        QCOMPARE(contents.Edits[1].What, RecordedEdit::ReplaceEach);
    }

    void theFileBytesReadBackAsWritten() {
        // The size is given because the bytes contain zeros, and a plain C string would end at the
        // first one.
        const QByteArray bytes("\xff\xfe"
                               "a\0b\0",
                               6);
        BatchEncoder encoder(0);
        encoder.Document(Bound());
        encoder.FileBytes(bytes);
        const RecordContents contents = Read(RecordHeader() + encoder.Frame());
        QCOMPARE(contents.FileBytes, std::optional(bytes));
    }

    void aRecordCutAtAnyLengthKeepsItsWholeBatches() {
        QRandomGenerator random(11);
        const SampleRecord sample = MakeSample(random, 8);
        // Every length is tried, from no bytes at all to the whole record, so cuts fall in the
        // record's header, in frame headers, in payloads and exactly between batches.
        for (qsizetype size = 0; size <= sample.Bytes.size(); ++size) {
            const RecordContents contents = ParseRecord(QByteArrayView(sample.Bytes).first(size));
            const size_t whole = WholeBatchesWithin(sample, size);
            // The document is in the first batch, so it is there as soon as one batch is whole.
            QCOMPARE(contents.HasDocument, whole > 0);
            QCOMPARE(contents.Edits, FirstBatches(sample, whole));
            QCOMPARE(contents.WholeBytes + contents.LostBytes, qint64(size));
            // Only a cut exactly at the end of a batch leaves no damage. A header without any
            // batch counts as damaged too, and testing whole first keeps the index from going
            // below 0.
            QCOMPARE(contents.Damaged(), whole == 0 || size != sample.BatchEnds[whole - 1]);
        }
    }

    void damagedBytesCutTheRecordBeforeTheirBatch() {
        // A few thousand records, each damaged at a random byte or cut at a random length, or
        // both: the reader never fails, and gives back the batches before the damage.
        QRandomGenerator random(12345);
        for (int round = 0; round < 4000; ++round) {
            const SampleRecord sample = MakeSample(random, 1 + int(random.bounded(10)));
            QByteArray damaged = sample.Bytes;
            // The full size stands for no damaged byte.
            qsizetype firstDamage = damaged.size();
            // Rounds go by threes: the first only has a byte damaged, the second is damaged and
            // cut, the third is only cut.
            if (round % 3 != 2) {
                const qsizetype at = random.bounded(damaged.size());
                // The mask is from 1 to 255, never 0, so the byte does change.
                damaged[at] = char(damaged[at] ^ (1 + random.bounded(255)));
                firstDamage = at;
            }
            if (round % 3 != 0)
                damaged.truncate(random.bounded(damaged.size() + 1));
            const RecordContents contents = ParseRecord(damaged);
            // Whichever comes first decides, the damaged byte or the cut. With ends at 40 and 70,
            // damage at byte 50 leaves 1 batch; if the record is also cut to 30, none is left.
            // Damage in the record's header leaves none either.
            const size_t whole = WholeBatchesWithin(sample, qMin(firstDamage, damaged.size()));
            QCOMPARE(contents.Edits, FirstBatches(sample, whole));
            QVERIFY(contents.WholeBytes <= damaged.size());
        }
    }

    void anotherHeaderIsNotRead() {
        BatchEncoder encoder(0);
        encoder.Document(RecordedDocument());
        QByteArray bytes = RecordHeader() + encoder.Frame();
        // Changes the eighth byte, within the record's header. The frame behind it is intact, yet
        // it may not be read, and every byte counts as lost.
        bytes[7] = '2';
        const RecordContents contents = ParseRecord(bytes);
        QVERIFY(!contents.HasDocument);
        QCOMPARE(contents.LostBytes, qint64(bytes.size()));
    }

    // The frame itself is whole and its checksum right. What is refused is the order within it, an
    // edit before the document it belongs to.
    void aBatchWithoutTheDocumentFirstIsDamage() {
        BatchEncoder encoder(0);
        encoder.Edit(Insert(0, QStringLiteral("x")));
        encoder.Document(RecordedDocument());
        QVERIFY(Read(RecordHeader() + encoder.Frame()).Damaged());
    }
};

QTEST_GUILESS_MAIN(tst_RecordFormat)
#include "tst_RecordFormat.moc"
