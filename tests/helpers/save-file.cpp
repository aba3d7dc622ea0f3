// Saves a text to a file through the editor's file system, for tests that run it as another
// user (setpriv). Usage: save-file <path> <text>. Exits 0 once saved; otherwise prints the
// failure's number and description and exits 1.
#include "files/DocumentStorage.h"
#include "files/PosixFileSystem.h"
#include "platform/Failure.h"
#include "platform/NativePath.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: save-file <path> <text>\n", stderr);
        return 2;
    }
    const DocumentFormat format{TextEncoding::Utf8, false, LineBreak::Lf};
    try {
        SaveDocumentFile(RealFileSystem(), PathFromNative(argv[1]), QString::fromUtf8(argv[2]),
                         format);
    } catch (const Failure& failure) {
        std::printf("%d %s\n", failure.Number, qPrintable(failure.Description));
        return 1;
    }
    return 0;
}
