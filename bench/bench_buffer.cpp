// The text buffer, its history and its search on large texts. Prints figures and checks the
// targets that depend on the buffer alone; exits with 1 when one is missed.
#include "BenchSupport.h"
#include "search/BufferSearch.h"
#include "text/TextBuffer.h"
#include "text/UndoHistory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/prctl.h>
#include <vector>

namespace {
using Bench::ResetPeak;
using Bench::StatusField;
// Decimal megabytes, so file sizes, memory figures and limits share one unit. 50 * MB is
// 50,000,000 bytes, an exact multiple of the 80-byte default line.
constexpr qsizetype MB = 1000 * 1000;

// Hands the composed message to Verdict, which prints it and stores a miss in AllMet. A miss stays
// recorded: a target met later cannot bring the exit status back to 0.
void Check(bool met, const QString& what) {
    Bench::Verdict(qPrintable(what), met);
}

// The median of some runs; `prepare` runs before each, untimed.
double MedianMs(const std::function<void()>& run, int repeats = 3,
                const std::function<void()>& prepare = {}) {
    // Needs at least one run, since at() throws on an empty vector. With 3 runs the index is 1,
    // the middle one; with an even number it is the upper of the two middle ones.
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        // Whatever `run` builds and drops is also freed inside the timed part, because its locals
        // and temporaries die before the clock is read.
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Lines of 80 ASCII columns, unless another line is given.
QByteArray MakeFile(qsizetype bytes, QByteArray line = {}) {
    // The default text is 80 characters with a trailing space; left(79) drops that space and the
    // newline brings the line back to 80 bytes.
    if (line.isEmpty())
        line = QByteArray("The quick brown fox jumps over the lazy dog; pack my box with "
                          "five dozen liquor ")
                   .left(79) +
               '\n';
    QByteArray data;
    data.reserve(bytes);
    // Adds whole lines, so the result never ends mid-line but may be shorter than `bytes`.
    // 50,000,000 bytes hold exactly 625,000 lines of 80, while 55-byte lines stop at 49,999,950.
    while (data.size() + line.size() <= bytes)
        data += line;
    return data;
}

using Bench::MakeWords;

// The baseline the loads are compared with. The file's bytes and the decoded string exist together
// until it returns; a file that cannot be opened gives a null string.
QString ReadAndDecode(const QString& path,
                      QStringDecoder::Encoding encoding = QStringDecoder::Utf8) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(encoding);
    return decoder(file.readAll());
}

// Reads and decodes block by block into the buffer, never holding the whole file's bytes.
TextBuffer LoadStreaming(const QString& path, qsizetype pieceSize,
                         QStringDecoder::Encoding encoding = QStringDecoder::Utf8) {
    TextBuffer buffer(QString(), pieceSize);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return buffer;
    // One decoder serves the whole file because it carries state between calls. A character of
    // three bytes may be split by the end of a block, and its first bytes must wait here for the
    // rest.
    QStringDecoder decoder(encoding);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        // Both the end of the file (0) and a read error (-1) end the loop, and what was appended
        // so far is returned.
        if (read <= 0)
            break;
        // The view covers just the bytes read, as the last block is usually shorter and the array
        // starts uninitialised. With full reads, a 50,000,000-byte file takes 48 blocks, the last
        // of 716,928 bytes.
        buffer.Append(decoder(QByteArrayView(block.constData(), read)));
    }
    return buffer;
}

// oneByte: the text is all Latin-1 (ASCII, or Windows-1252 read as Latin-1), which the buffer
// holds one byte a character.
void Load(const QString& path, qsizetype bytes, int megabytes, const char* lines,
          bool oneByte = false, QStringDecoder::Encoding encoding = QStringDecoder::Utf8) {
    // First times three ways of loading, then measures memory in separate passes, so that buffers
    // from the timed runs don't count in the figures.
    std::printf("-- load %d MB of %s\n", megabytes, lines);
    const double floor = MedianMs([&] { ReadAndDecode(path, encoding); });
    const double streaming =
        MedianMs([&] { LoadStreaming(path, TextBuffer().PieceSize(), encoding); });
    const double whole = MedianMs([&] { TextBuffer buffer(ReadAndDecode(path, encoding)); });
    Bench::Figure("read + decode alone", floor, "ms");
    Bench::Figure("buffer, decoded block by block", streaming, "ms");
    Bench::Figure("buffer, decoded whole and taken over", whole, "ms");
    Check(streaming <= 3 * floor,
          QStringLiteral("block-by-block load of %1 MB at most 3x read + decode: x%2")
              .arg(megabytes)
              .arg(streaming / floor, 0, 'f', 2));

    malloc_trim(0); // what earlier parts freed must not be counted as room for this one
    // The resident size now is the zero point: the process already holds other memory, and peak
    // and held size are given as growth over it.
    const qint64 before = StatusField("VmRSS:");
    ResetPeak();
    {
        TextBuffer buffer = LoadStreaming(path, TextBuffer().PieceSize(), encoding);
        // The peak is read after the load but still includes what was freed on the way, such as
        // the decoded blocks, since VmHWM doesn't fall until it is reset.
        const double peak = double(StatusField("VmHWM:") - before);
        const double held = double(StatusField("VmRSS:") - before);
        Bench::Figure("peak while loading block by block", peak / MB, "MB");
        Bench::Figure("held once loaded", held / MB, "MB");
        Bench::Figure("  held per character", held / double(buffer.Length()), "bytes");
        Check(peak <= 2.5 * double(bytes),
              QStringLiteral("peak while loading %1 MB at most 2.5x the file: x%2")
                  .arg(megabytes)
                  .arg(peak / double(bytes), 0, 'f', 2));
        // A QString takes two bytes a character, so 50 MB of one-byte text would need 100 MB as
        // UTF-16. The limit of 1.2 allows 60 MB, which can be met only if the text stays at one
        // byte a character.
        if (oneByte)
            Check(peak <= 1.2 * double(bytes) && held <= 1.2 * double(bytes),
                  QStringLiteral("%1 MB of Latin-1 held in at most 1.2x the file: peak x%2, "
                                 "held x%3")
                      .arg(megabytes)
                      .arg(peak / double(bytes), 0, 'f', 2)
                      .arg(held / double(bytes), 0, 'f', 2));
    }
    malloc_trim(0);
    const qint64 empty = StatusField("VmRSS:");
    ResetPeak();
    {
        // Here the file's bytes and the whole UTF-16 string are alive at once: for 50 MB of ASCII
        // that is about 50 + 100 MB at the peak.
        TextBuffer buffer(ReadAndDecode(path, encoding));
        Bench::Figure("peak, decoded whole (file + text)",
                      double(StatusField("VmHWM:") - empty) / MB, "MB");
        malloc_trim(0); // what the decoder freed is not the buffer's
        Bench::Figure("  then held", double(StatusField("VmRSS:") - empty) / MB, "MB");
    }
}

// Median time of one keystroke's edit and its removal, in microseconds.
double EditMicroseconds(TextBuffer& buffer, qsizetype position) {
    // One sample covers both the insert and the remove, so the text is the same after each turn
    // and `position` stays valid. It must lie within 0 to Length(). The 201 samples have a true
    // middle at index 100.
    std::vector<double> times;
    for (int i = 0; i < 201; ++i) {
        QElapsedTimer timer;
        timer.start();
        buffer.Insert(position, u"x");
        buffer.Remove(position, 1);
        times.push_back(double(timer.nsecsElapsed()) / 1e3);
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// Compares the cost of an edit at three places in a large text with that in an empty buffer, then
// times the offset and line lookups, and last an edit in a text without line breaks.
void Edits(const QString& path) {
    std::printf("-- edits in 200 MB\n");
    TextBuffer empty;
    const double inEmpty = EditMicroseconds(empty, 0);
    TextBuffer buffer = LoadStreaming(path, TextBuffer().PieceSize());
    Bench::Figure("insert + remove a character, empty buffer", inEmpty, "us");
    // The positions are worked out once, before the first edit. They hold for the whole loop
    // because EditMicroseconds takes out each character it puts in.
    for (const auto& [name, position] :
         {std::pair{"at the start", qsizetype(0)}, std::pair{"in the middle", buffer.Length() / 2},
          std::pair{"at the end", buffer.Length()}}) {
        const double us = EditMicroseconds(buffer, position);
        Bench::Figure(qPrintable(QStringLiteral("insert + remove a character %1").arg(name)), us,
                      "us");
        // The limit of 100 us is a twentieth of the 2 ms named in the message.
        Check(us < 100, QStringLiteral("an edit %1 of 200 MB well under a keystroke's 2 ms: %2 us")
                            .arg(QString::fromLatin1(name))
                            .arg(us, 0, 'f', 2));
    }
    // A fixed seed gives the same sequence of places in every run of the program, which keeps the
    // figures comparable.
    QRandomGenerator random(7);
    const qsizetype lines = buffer.LineCount();
    // Collects the results of the lookups so that the compiler cannot drop the loops as having no
    // effect.
    qsizetype sum = 0;
    // bounded() excludes its upper limit, so the + 1 lets the offset at the very end of the text
    // be drawn too. The time includes drawing the random numbers.
    const double lineOf = MedianMs([&] {
        for (int i = 0; i < 100000; ++i)
            sum += buffer.LineOf(random.bounded(buffer.Length() + 1));
    });
    const double lineStart = MedianMs([&] {
        for (int i = 0; i < 100000; ++i)
            sum += buffer.LineStart(random.bounded(lines));
    });
    // Random places in 200 MB miss every cache: the view asks near what it showed last.
    Bench::Figure("LineOf, random offset", lineOf / 100, "us");
    Bench::Figure("LineStart, random line", lineStart / 100, "us");
    // 100,000 calls taking 50 ms cost 50 / 100 = 0.5 us each, hence the division by 100. `sum % 1`
    // is 0 and leaves two decimals; it is there to make use of `sum`.
    Check(lineOf / 100 < 10 && lineStart / 100 < 10,
          QStringLiteral("offset to line and back at random in 200 MB under 10 us: %1 / %2 us")
              .arg(lineOf / 100, 0, 'f', 2)
              .arg(lineStart / 100, 0, 'f', 2 + int(sum % 1)));

    std::printf("-- a 10 MB single line\n");
    // No newline at all: an edit that had to move or rescan its whole line would touch up to ten
    // million characters here.
    TextBuffer line(QString(10 * MB, QLatin1Char('x')));
    const double us = EditMicroseconds(line, 5 * MB);
    Bench::Figure("insert + remove a character in its middle", us, "us");
    Check(us < 100, QStringLiteral("an edit inside a 10 MB line well under 2 ms: %1 us").arg(us));
}

// Times the deletion when the history keeps the removed text as a string copy, once for a buffer
// given the text whole and once for one filled in parts. SelectAllDeleteAsSlices is the
// counterpart that cuts the range out instead.
void SelectAllDelete() {
    std::printf("-- Select All + Delete in 50 MB\n");
    const QString text = MakeWords(50 * MB);
    for (const bool loadedWhole : {true, false}) {
        TextBuffer buffer;
        UndoHistory history;
        double copy = 0;
        const auto prepare = [&] {
            // Dropping the last run's record here frees its 50 million characters outside the
            // timed part.
            history.Clear();
            if (loadedWhole) {
                buffer.SetText(text);
                return;
            }
            // Empties the buffer first, as Append would otherwise add to what the last run left.
            // The loop makes 763 appends, the last of 61,568 characters, since mid() stops at the
            // end of the text.
            buffer.SetText(QString());
            for (qsizetype at = 0; at < text.size(); at += 65536)
                buffer.Append(QStringView(text).mid(at, 65536));
        };
        const double erase = MedianMs(
            [&] {
                QElapsedTimer timer;
                timer.start();
                // The text has to be taken before Remove, while the buffer still holds it. The
                // copy is timed on its own as well, to show its share of the whole.
                TextChange change{0, buffer.Text(), {}};
                copy = double(timer.nsecsElapsed()) / 1e6;
                buffer.Remove(0, buffer.Length());
                history.Record(std::move(change), EditKind::Erasing, {0, text.size()});
            },
            3, prepare);
        // Each undo uses up its record, so the untimed step loads the text again, records the
        // deletion and empties the buffer before every run.
        const double undo = MedianMs(
            [&] { history.Undo(buffer); }, 3,
            [&] {
                prepare();
                history.Record({0, buffer.Text(), {}}, EditKind::Erasing, {0, text.size()});
                buffer.Remove(0, buffer.Length());
            });
        const char* how = loadedWhole ? "text taken whole" : "text copied into pieces";
        Bench::Figure(qPrintable(QStringLiteral("select all + delete, %1").arg(how)), erase, "ms");
        Bench::Figure("  of which the copy of the removed text (last run)", copy, "ms");
        Bench::Figure(qPrintable(QStringLiteral("its undo, %1").arg(how)), undo, "ms");
        // The length is tested after the last undo, so a fast undo that failed to bring the full
        // text back counts as a miss.
        Check(erase < 50 && undo < 50 && buffer.Length() == text.size(),
              QStringLiteral("Select All + Delete and its undo under 50 ms, %1: %2 / %3 ms")
                  .arg(QString::fromLatin1(how))
                  .arg(erase, 0, 'f', 1)
                  .arg(undo, 0, 'f', 1));
    }
}

// Sets ReplaceAllInBuffer against QString::replace on the same text, for a replacement of equal
// length and a longer one, with and without case, so the limit scales with the machine.
void ReplaceAll() {
    std::printf("-- Replace All in 50 MB\n");
    const QString text = MakeWords(50 * MB);
    // Counts lower-case "cat". No other word in the text contains it in any case, so the number
    // also holds for the runs that ignore case.
    const qsizetype hits = text.count(QStringLiteral("cat"));
    Bench::Figure("occurrences", double(hits), "");
    // "dog" is as long as "cat" and leaves the length alone; "lion" adds one character a hit, so
    // the text after each hit shifts.
    for (const QString& replacement : {QStringLiteral("dog"), QStringLiteral("lion")}) {
        for (const CaseMode mode : {CaseMode::MatchCase, CaseMode::IgnoreCase}) {
            // The upper-case term matches nothing literally, so ignoring case has to do real
            // folding to find the same hits.
            const QString term =
                mode == CaseMode::MatchCase ? QStringLiteral("cat") : QStringLiteral("CAT");
            QString copy;
            const double reference = MedianMs(
                [&] {
                    copy.replace(term, replacement,
                                 mode == CaseMode::MatchCase ? Qt::CaseSensitive
                                                             : Qt::CaseInsensitive);
                },
                3,
                [&] {
                    copy = text;
                    // Assigning a QString only shares its data. Without this the first write in
                    // replace() would copy 100 MB inside the timed part and make the reference
                    // look slower.
                    copy.detach();
                });
            copy.clear();
            TextBuffer buffer;
            UndoHistory history;
            const double replace = MedianMs(
                [&] {
                    std::optional<ReplaceEachChange> change =
                        ReplaceAllInBuffer(buffer, term, replacement, mode);
                    history.Record(std::move(*change), {0, 0});
                },
                3,
                [&] {
                    // Each run needs the original words back: after one replacement no "cat" is
                    // left to find.
                    history.Clear();
                    buffer.SetText(text);
                });
            const double undo = MedianMs([&] { history.Undo(buffer); }, 3,
                                         [&] {
                                             // The first run undoes the replacement left by the
                                             // timing above, with nothing to redo. Before the
                                             // later runs the redo, untimed, puts the replacement
                                             // back so that there is something to undo.
                                             if (history.CanRedo())
                                                 history.Redo(buffer);
                                         });
            const QString name =
                QStringLiteral("%1 by %2%3")
                    .arg(term, replacement,
                         mode == CaseMode::MatchCase ? QString() : QStringLiteral(", any case"));
            Bench::Figure(qPrintable("QString::replace " + name), reference, "ms");
            Bench::Figure(qPrintable("ReplaceAllInBuffer " + name), replace, "ms");
            Bench::Figure(qPrintable("its undo"), undo, "ms");
            // A ratio rather than a time in ms.
            Check(replace <= 2 * reference,
                  QStringLiteral("Replace All %1, %2 hits, at most 2x QString::replace: x%3")
                      .arg(name)
                      .arg(hits)
                      .arg(replace / reference, 0, 'f', 2));
            Check(undo <= replace, QStringLiteral("its undo no slower: %1 ms against %2 ms")
                                       .arg(undo, 0, 'f', 1)
                                       .arg(replace, 0, 'f', 1));
        }
    }
}

// Select All + Delete and its Undo as an undo record keeps them: the range cut out as its
// pieces, and pasted back.
void CutAndPaste(const QString& path) {
    std::printf("-- Cut and Paste of 200 MB\n");
    TextBuffer buffer = LoadStreaming(path, TextBuffer().PieceSize());
    const qsizetype length = buffer.Length();
    // Typing first, as a user does before a Select All: the text is no longer one string.
    for (int i = 0; i < 40; ++i)
        buffer.Insert(length / 2 + i, u"x");
    const qsizetype typed = buffer.Length();
    // The second range leaves 1000 characters on either side, so both cuts fall inside the text
    // and not at its ends.
    for (const auto& [name, from, count] :
         {std::tuple{"everything", qsizetype(0), typed},
          std::tuple{"all but a line at either end", qsizetype(1000), typed - 2000}}) {
        // The slice kept while it is pasted (its nodes copied, as for a slice a listener still
        // holds), or handed over (its nodes moved in, as Undo does).
        for (const bool handedOver : {false, true}) {
            malloc_trim(0);
            // The baseline is taken with the text loaded, so the peak shows what cutting and
            // pasting need on top of it. It is reset once, and so covers all five runs.
            const qint64 before = StatusField("VmRSS:");
            ResetPeak();
            std::vector<double> cuts;
            std::vector<double> pastes;
            for (int run = 0; run < 5; ++run) {
                QElapsedTimer timer;
                timer.start();
                TextSlice slice = buffer.Cut(from, count);
                cuts.push_back(double(timer.nsecsElapsed()) / 1e6);
                // Leaves the function at the first mismatch: each run relies on the one before
                // having restored the text, so later figures would mean nothing.
                if (slice.Length() != count)
                    return Check(false, QStringLiteral("Cut takes the range"));
                timer.start();
                // The cast to const picks the overload that leaves the slice intact. That slice
                // lives to the end of the turn, so freeing it falls outside both timings.
                if (handedOver)
                    buffer.Paste(from, std::move(slice));
                else
                    buffer.Paste(from, std::as_const(slice));
                pastes.push_back(double(timer.nsecsElapsed()) / 1e6);
                if (buffer.Length() != typed)
                    return Check(false, QStringLiteral("Cut and Paste keep the text"));
            }
            const double peak = double(StatusField("VmHWM:") - before);
            std::sort(cuts.begin(), cuts.end());
            std::sort(pastes.begin(), pastes.end());
            const double cut = cuts.at(cuts.size() / 2);
            const double paste = pastes.at(pastes.size() / 2);
            const char* how = handedOver ? "handed over" : "kept";
            Bench::Figure(qPrintable(QStringLiteral("Cut, %1").arg(QString::fromLatin1(name))), cut,
                          "ms");
            Bench::Figure(qPrintable(QStringLiteral("  Paste of it, %1").arg(how)), paste, "ms");
            Bench::Figure("  peak beyond the text held", peak / MB, "MB");
            // A kept slice's nodes are copied: a few dozen bytes a piece of 4096 characters. One
            // handed over needs nothing but the pieces cut at its ends.
            const double allowed = handedOver ? 0.002 : 0.05;
            // For 200,000,040 characters the limits are about 0.4 MB handed over and 10 MB kept.
            // At 4096 characters a piece there are some 48,800 pieces, which gives a copied node
            // roughly 200 bytes.
            Check(cut < 20 && paste < 20 && peak <= allowed * double(typed),
                  QStringLiteral("Cut and Paste (%1) of %2 of 200 MB under 20 ms each, and "
                                 "beyond the text at most %3 MB: %4 / %5 ms, +%6 MB")
                      .arg(QString::fromLatin1(how), QString::fromLatin1(name))
                      .arg(allowed * double(typed) / MB, 0, 'f', 1)
                      .arg(cut, 0, 'f', 2)
                      .arg(paste, 0, 'f', 2)
                      .arg(peak / MB, 0, 'f', 1));
        }
    }
}

// One operation on a large text, first in a fresh process as a user meets it, with or without huge
// pages (the system's setting is to give them only where advised; disabling them for the
// process makes the advice void). Prints its two times and the peak it adds, in MB.
int HugePageCase(const QString& name, bool hugePages, const QString& path) {
    // Done before any text is loaded, so that its memory is affected. A refusal ends the process
    // with 2, and HugePages takes any exit code but 0 as a failed case.
    if (!hugePages && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
        return 2;
    double first = 0;
    double second = 0;
    QElapsedTimer timer;
    // The middle is worked out again for each character. From 200,000,000 characters the positions
    // run 100,000,000, 100,000,000, 100,000,001 and so on, so each lands among those typed before.
    const auto typed = [&] {
        TextBuffer buffer = LoadStreaming(path, TextBuffer().PieceSize());
        for (int i = 0; i < 40; ++i)
            buffer.Insert(buffer.Length() / 2, u"x");
        return buffer;
    };
    // This baseline serves "load". The other cases take a new one once their text is ready, so
    // that only the operation itself is counted.
    qint64 before = StatusField("VmRSS:");
    ResetPeak();
    if (name == "load") {
        timer.start();
        const TextBuffer buffer = LoadStreaming(path, TextBuffer().PieceSize());
        first = double(timer.nsecsElapsed()) / 1e6;
    } else if (name == "copy") {
        const TextBuffer buffer = typed();
        before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        const QString text = buffer.Text();
        first = double(timer.nsecsElapsed()) / 1e6;
    } else if (name == "erase" || name == "cut") {
        TextBuffer buffer = typed();
        UndoHistory history;
        before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        if (name == "erase") {
            const qsizetype length = buffer.Length();
            TextChange change{0, buffer.Text(), {}};
            buffer.Remove(0, length);
            history.Record(std::move(change), EditKind::Erasing, {0, length});
            first = double(timer.nsecsElapsed()) / 1e6;
            timer.start();
            history.Undo(buffer);
        } else {
            // Being const, the slice is copied from when pasted, which matches the "kept" case of
            // CutAndPaste.
            const TextSlice slice = buffer.Cut(0, buffer.Length());
            first = double(timer.nsecsElapsed()) / 1e6;
            timer.start();
            buffer.Paste(0, slice);
        }
        second = double(timer.nsecsElapsed()) / 1e6;
    } else if (name == "replace") {
        // The file gives only its size here; the text is made of words so that it contains the
        // term.
        TextBuffer buffer(MakeWords(QFileInfo(path).size()));
        UndoHistory history;
        before = StatusField("VmRSS:");
        ResetPeak();
        timer.start();
        std::optional<ReplaceEachChange> change =
            ReplaceAllInBuffer(buffer, u"cat", u"dog", CaseMode::MatchCase);
        history.Record(std::move(*change), {0, 0});
        first = double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        history.Undo(buffer);
        second = double(timer.nsecsElapsed()) / 1e6;
    } else {
        return 1;
    }
    // HugePages splits this line at its spaces, so the order and number of fields must match
    // there. `second` stays 0 for "load" and "copy". The peak still counts the buffers freed
    // above, as VmHWM keeps its highest value.
    std::printf("%.3f %.3f %.1f\n", first, second, double(StatusField("VmHWM:") - before) / MB);
    return 0;
}

// Huge pages for large fresh strings: faster to fill where the system has them ready, far
// slower where it must find and clear them first. Five fresh processes a way, taken in turns.
void HugePages(const QString& path, int megabytes) {
    std::printf("-- huge pages, %d MB, each in a fresh process (median of 5)\n", megabytes);
    for (const char* name : {"load", "copy", "erase", "cut", "replace"}) {
        // First index: 1 with huge pages, 0 without. Second: the child's fields in the order
        // printed, two times and the peak.
        std::vector<double> runs[2][3];
        // Alternating the two ways spreads a drift in the machine's load or free memory over both,
        // with five runs each.
        for (int run = 0; run < 10; ++run) {
            const bool huge = run % 2 == 0;
            QProcess child;
            // Starts this same program again. The order of the arguments must match what main
            // reads for "hugepage-case", and the file must exist until the child has ended.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("hugepage-case"), QString::fromLatin1(name),
                         huge ? QStringLiteral("1") : QStringLiteral("0"), path});
            // Allows ten minutes a child. A timeout or a failing exit code counts as a miss and
            // gives up the remaining cases.
            if (!child.waitForFinished(600000) || child.exitCode() != 0)
                return Check(false, QStringLiteral("the %1 case runs").arg(name));
            const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
            for (int field = 0; field < 3; ++field)
                runs[huge][field].push_back(fields.value(field).toDouble());
        }
        const auto median = [&](bool huge, int field) {
            std::vector<double>& values = runs[huge][field];
            std::sort(values.begin(), values.end());
            return values.at(values.size() / 2);
        };
        // Printed before the medians are taken, because median() sorts the values in place and the
        // order of the runs would be lost.
        for (const bool huge : {true, false}) {
            std::printf("  %-8s %-8s", name, huge ? "huge" : "without");
            for (const double value : runs[huge][0])
                std::printf(" %7.1f", value);
            std::printf(" ms\n");
        }
        std::printf("  %-8s with huge pages %9.1f ms %9.1f ms %7.1f MB; without %9.1f ms %9.1f "
                    "ms %7.1f MB\n",
                    name, median(true, 0), median(true, 1), median(true, 2), median(false, 0),
                    median(false, 1), median(false, 2));
    }
}

// Select All + Delete as the history keeps it when the range is cut out as its pieces, its
// Undo and its Redo, in 200 MB after typing.
void SelectAllDeleteAsSlices(const QString& path) {
    std::printf("-- Select All + Delete of 200 MB kept as slices\n");
    TextBuffer buffer = LoadStreaming(path, TextBuffer().PieceSize());
    for (int i = 0; i < 40; ++i)
        buffer.Insert(buffer.Length() / 2 + i, u"x");
    const qsizetype length = buffer.Length();
    UndoHistory history;
    malloc_trim(0);
    const qint64 before = StatusField("VmRSS:");
    ResetPeak();
    std::vector<double> times[3];
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The cut happens while the argument is built, so this time covers both cutting and
        // recording.
        history.Record(SliceChange{0, buffer.Cut(0, length), {}}, EditKind::Erasing, {0, length});
        times[0].push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        history.Undo(buffer);
        times[1].push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        history.Redo(buffer);
        times[2].push_back(double(timer.nsecsElapsed()) / 1e6);
        // The redo has just removed the text again. This untimed undo restores it for the next
        // run's Cut, and must come before Clear, which drops the record holding it.
        history.Undo(buffer);
        history.Clear();
    }
    const double peak = double(StatusField("VmHWM:") - before);
    double medians[3];
    for (int i = 0; i < 3; ++i) {
        std::sort(times[i].begin(), times[i].end());
        medians[i] = times[i].at(times[i].size() / 2);
    }
    Bench::Figure("select all + delete, recorded", medians[0], "ms");
    Bench::Figure("  its undo", medians[1], "ms");
    Bench::Figure("  its redo", medians[2], "ms");
    Bench::Figure("  peak beyond the text held", peak / MB, "MB");
    // The history and the buffer exchange nodes: what rises is the pieces cut at the ends.
    Check(medians[0] < 20 && medians[1] < 20 && buffer.Length() == length &&
              peak <= 0.002 * double(length),
          QStringLiteral("Select All + Delete of 200 MB and its undo under 20 ms each, nothing "
                         "beyond the pieces held: %1 / %2 ms, +%3 MB")
              .arg(medians[0], 0, 'f', 2)
              .arg(medians[1], 0, 'f', 2)
              .arg(peak / MB, 0, 'f', 1));
}

// The size of a piece trades the cost of an edit inside one (moving its characters) against
// the number of nodes (memory, depth): figures to choose it by.
void PieceSizes(const QString& path) {
    std::printf("-- piece sizes, 200 MB\n");
    for (qsizetype size : {1024, 4096, 8192, 16384, 65536}) {
        // A single run, as these figures are for comparing sizes and no target depends on them.
        const double load = MedianMs([&] { LoadStreaming(path, size); }, 1);
        TextBuffer buffer = LoadStreaming(path, size);
        const double edit = EditMicroseconds(buffer, buffer.Length() / 2);
        // Seeded anew for each size, so every size is asked for the same offsets.
        QRandomGenerator random(9);
        qsizetype sum = 0;
        const double lineOf = MedianMs(
            [&] {
                for (int i = 0; i < 100000; ++i)
                    sum += buffer.LineOf(random.bounded(buffer.Length() + 1));
            },
            1);
        // Both outcomes of the last argument print nothing; the test is there to make use of
        // `sum`, which keeps the loop from being dropped.
        std::printf("  pieces of %6lld: load %7.1f ms, edit %6.2f us, LineOf %6.3f us %s\n",
                    (long long)size, load, edit, lineOf / 100, sum < 0 ? "" : "");
    }
}
} // namespace

// Runs every part, or only those named on the command line (load, edits, erase, cut, replace,
// pieces, hugepages, gigabyte; the last three only when named).
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList named = app.arguments().mid(1);
    // Comes before the temporary folder and its files are made: a child works on its parent's file
    // and should start with as little memory in use as possible.
    if (named.value(0) == QLatin1String("hugepage-case"))
        return HugePageCase(named.value(1), named.value(2) == QLatin1String("1"), named.value(3));
    // Without names every part asked for through this runs except "pieces". Huge pages and the
    // gigabyte look in `named` directly, so they stay off by default.
    const auto wanted = [&](const char* part) {
        return named.isEmpty() ? qstrcmp(part, "pieces") != 0
                               : named.contains(QString::fromLatin1(part));
    };
    // Deletes the folder with its files when main returns, early returns included.
    QTemporaryDir folder;
    const QString small = folder.filePath(QStringLiteral("50.txt"));
    const QString large = folder.filePath(QStringLiteral("200.txt"));
    for (const auto& [path, bytes] : {std::pair{small, 50 * MB}, std::pair{large, 200 * MB}}) {
        QFile file(path);
        // The exact comparison works because both sizes are multiples of 80 bytes. Each file is
        // closed at the end of its turn, before a part reads it.
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeFile(bytes)) != bytes) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (wanted("load")) {
        Load(small, 50 * MB, 50, "80-column lines", true);
        Load(large, 200 * MB, 200, "80-column lines", true);
        // Windows-1252 text beyond ASCII, read as Latin-1 (its accented letters are the same).
        const QString western = folder.filePath(QStringLiteral("western.txt"));
        {
            QFile file(western);
            const QByteArray line = QStringLiteral("D\u00e9j\u00e0 vu: na\u00efve caf\u00e9 "
                                                   "cr\u00e8me br\u00fbl\u00e9e, \u00bd "
                                                   "\u00fcber Stra\u00dfe \u00a9 1998\n")
                                        .toLatin1();
            // Lines of 55 bytes don't fill 50 MB exactly, so just an error is tested for, and Load
            // gets the real size from the file.
            if (!file.open(QIODevice::WriteOnly) || file.write(MakeFile(50 * MB, line)) < 0)
                return 1;
        }
        Load(western, QFileInfo(western).size(), 50, "Windows-1252 lines", true,
             QStringDecoder::Latin1);
        const QString shortLines = folder.filePath(QStringLiteral("short.txt"));
        const QString wide = folder.filePath(QStringLiteral("wide.txt"));
        // Three bytes a character: the decoded text is smaller than the file.
        const QByteArray wideLine = QStringLiteral("%1\n").arg(QString(26, QChar(0x6587))).toUtf8();
        // The wide line is 26 * 3 + 1 = 79 bytes in the file but 27 characters, 54 bytes as
        // UTF-16. Its characters don't fit in one byte, so its Load leaves `oneByte` false.
        for (const auto& [path, line] :
             {std::pair{shortLines, QByteArray(QByteArray(49, 'a') + '\n')},
              std::pair{wide, wideLine}}) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(MakeFile(50 * MB, line)) < 0)
                return 1;
        }
        Load(shortLines, QFileInfo(shortLines).size(), 50, "1M short lines", true);
        Load(wide, QFileInfo(wide).size(), 50, "lines of 3-byte characters");
    }
    if (wanted("edits"))
        Edits(large);
    if (wanted("erase"))
        SelectAllDelete();
    if (wanted("cut")) {
        CutAndPaste(large);
        SelectAllDeleteAsSlices(large);
    }
    if (wanted("replace"))
        ReplaceAll();
    if (wanted("pieces"))
        PieceSizes(large);
    if (named.contains(QStringLiteral("hugepages"))) {
        HugePages(small, 50);
        HugePages(large, 200);
    }
    if (named.contains(QStringLiteral("gigabyte"))) {
        const QString huge = folder.filePath(QStringLiteral("1000.txt"));
        QFile file(huge);
        // Ten of these make the file without holding 1 GB in memory. The block ends with a
        // newline, so the joins are ordinary line ends. It stays allocated during Load, whose
        // baseline already counts it.
        const QByteArray block = MakeFile(100 * MB);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 0; i < 10; ++i)
            file.write(block);
        // Writes out what is still buffered, so that Load sees the full file.
        file.close();
        Load(huge, 1000 * MB, 1000, "80-column lines", true);
        QFile::remove(huge);
    }
    std::printf(Bench::AllMet() ? "-- all targets met\n" : "-- SOME TARGETS MISSED\n");
    return Bench::ExitStatus();
}
