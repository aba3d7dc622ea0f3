// A libFuzzer target for the recovery record's reader and the applying of its edits; not run
// by the tests. Build and run it with Clang:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DTYLORAN_FUZZ=ON
//   cmake --build build-fuzz --target fuzz-record && build-fuzz/fuzz-record -max_total_time=300
// An input whose first byte is even is read as a record's bytes; one whose first byte is odd
// is cut into batches (a length byte before each) that are framed with good checksums, so that
// the reader's handling of the operations inside is reached too.
#include "recovery/EditTarget.h"
#include "recovery/RecordFormat.h"
#include "text/TextBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Framed(QByteArrayView input) {
    QByteArray record = RecordHeader();
    while (!input.isEmpty()) {
        const qsizetype length = qMin<qsizetype>(quint8(input[0]), input.size() - 1);
        record += FramePayload(input.sliced(1, length));
        input = input.sliced(1 + length);
    }
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray bytes = (data[0] & 1) ? Framed(input.sliced(1)) : input.toByteArray();
    const RecordContents summary = ParseRecord(bytes, ReadDepth::Summary);
    const RecordContents contents = ParseRecord(bytes);
    if (contents.WholeBytes + contents.LostBytes != bytes.size() ||
        contents.WholeBytes > summary.WholeBytes)
        std::abort();
    // The same edits on a string and on the buffer give the same text.
    constexpr qint64 Longest = 1 << 20;
    QString text = contents.Snapshot.value_or(QStringLiteral("the first text of a document"));
    if (text.size() > Longest)
        return 0;
    TextBuffer buffer(text, 8);
    StringTarget onString(text);
    BufferTarget onBuffer(buffer);
    const AppliedEdits a = ApplyEdits(contents.Edits, onString, Longest);
    const AppliedEdits b = ApplyEdits(contents.Edits, onBuffer, Longest);
    if (a.Applied != b.Applied || a.Stopped != b.Stopped || text != buffer.Text())
        std::abort();
    return 0;
}
