/*
 * Keeps a record on disk of one running save, and reads such records back. The constructor makes a
 * file under a fresh random name, locks it and writes the facts; SetState then overwrites one byte
 * as the save moves on, Rewrite replaces the whole text, and the destructor removes the file
 * unless Keep was called. FormatSaveNote and ParseSaveNote must change together, since the parser
 * takes the five fields only in the order they are written.
 */
#include "files/SaveNote.h"

#include "files/DocumentFile.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char FirstLine[] = "TYLORAN-SAVE 1\n";
constexpr char StateLine[] = "state ";
// Where the state's one letter stands, so that it is rewritten without the rest.
constexpr qsizetype StateOffset = sizeof FirstLine - 1 + sizeof StateLine - 1;
constexpr int MostNamesTried = 100;

QByteArray IdentityText(const FileIdentity& identity) {
    return QByteArray::number(identity.Device) + ' ' + QByteArray::number(identity.Inode) + ' ' +
           QByteArray::number(identity.Size) + ' ' + QByteArray::number(identity.ModifiedSeconds) +
           ' ' + QByteArray::number(identity.ModifiedNanoseconds);
}

std::optional<FileIdentity> ParseIdentity(const QByteArray& text) {
    const QList<QByteArray> parts = text.split(' ');
    if (parts.size() != 5)
        return std::nullopt;
    bool ok[5] = {};
    FileIdentity identity{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]),
                          parts[2].toLongLong(&ok[2]), parts[3].toLongLong(&ok[3]),
                          parts[4].toLongLong(&ok[4])};
    for (const bool each : ok)
        if (!each)
            return std::nullopt;
    return identity;
}

// The name stands for an entry in one folder; a slash, "." or ".." would lead out of it.
bool IsPlainName(const QByteArray& name) {
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

} // namespace

QByteArray FormatSaveNote(const SaveNoteFacts& facts) {
    QByteArray note = FirstLine;
    note += StateLine + QByteArray(1, char(facts.State)) + '\n';
    note += facts.Kind == SaveKind::InPlace ? "kind in-place\n" : "kind replacement\n";
    // Encoding keeps the path on one line: "/a\nb" is written as "/a%0Ab", so a line break in a
    // name cannot add a field.
    note += "file " + facts.File.toPercentEncoding("/") + '\n';
    note += "before " + (facts.Before ? IdentityText(*facts.Before) : QByteArray("none")) + '\n';
    note += "kept " + facts.Kept.toPercentEncoding() + '\n';
    return note;
}

std::optional<SaveNoteFacts> ParseSaveNote(const QByteArray& bytes) {
    if (!bytes.startsWith(FirstLine) || !bytes.endsWith('\n'))
        return std::nullopt;
    QList<QByteArray> lines = bytes.sliced(sizeof FirstLine - 1).chopped(1).split('\n');
    if (lines.size() != 5)
        return std::nullopt;
    const auto field = [&lines](int i, const char* key) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(key) + ' ';
        if (!lines[i].startsWith(prefix))
            return std::nullopt;
        return lines[i].sliced(prefix.size());
    };
    const auto state = field(0, "state");
    const auto kind = field(1, "kind");
    const auto file = field(2, "file");
    const auto before = field(3, "before");
    const auto kept = field(4, "kept");
    if (!state || !kind || !file || !before || !kept || state->size() != 1)
        return std::nullopt;
    SaveNoteFacts facts;
    const char letter = state->at(0);
    // Checked before the cast, so that State holds one of its three enumerators.
    if (letter != char(SaveState::Copying) && letter != char(SaveState::Writing) &&
        letter != char(SaveState::Finished))
        return std::nullopt;
    facts.State = SaveState(letter);
    if (*kind == "in-place")
        facts.Kind = SaveKind::InPlace;
    else if (*kind != "replacement")
        return std::nullopt;
    facts.File = QByteArray::fromPercentEncoding(*file);
    if (*before != "none") {
        facts.Before = ParseIdentity(*before);
        if (!facts.Before)
            return std::nullopt;
    }
    facts.Kept = QByteArray::fromPercentEncoding(*kept);
    // Tested after decoding, so that a "%2F" in the kept name is seen as the slash it stands for.
    if (!facts.File.startsWith('/') || !IsPlainName(facts.Kept))
        return std::nullopt;
    return facts;
}

QByteArray RandomTag() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tag(6, Qt::Uninitialized);
    // Less the closing NUL there are 62 letters, and bounded leaves out its upper end, so the
    // index runs from 0 to 61.
    for (char& c : tag)
        c = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return tag;
}

SaveNote::SaveNote(const QByteArray& folder, const QByteArray& prefix, const SaveNoteFacts& facts)
    : folder(folder) {
    // O_EXCL makes open fail with EEXIST when the name is taken, and only then is another tag
    // tried; any other error ends the search at once.
    for (int i = 0; i < MostNamesTried && !note.IsOpen(); ++i) {
        tag = RandomTag();
        path = folder + '/' + prefix + tag + ".save";
        note = FileDescriptor(
            ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!note.IsOpen() && errno != EEXIST)
            throw WriteFailure(errno);
    }
    if (!note.IsOpen())
        throw WriteFailure(EEXIST);
    // Start and length stay zero, which locks the whole file however long it grows.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    SaveNoteFacts written = facts;
    // The copy's name has to match KeptPath(), which cuts ".save" off the note's path; the tag is
    // known only now, so the caller's Kept is replaced.
    if (facts.Kind == SaveKind::InPlace)
        written.Kept = prefix + tag;
    const QByteArray text = FormatSaveNote(written);
    // Locked before the text goes in, so that a complete note is not seen unlocked while its save
    // runs. The lock belongs to the open file description and ends when that is closed, also by a
    // kill.
    int error = ::fcntl(note.get(), F_OFD_SETLK, &lock) == 0 ? 0 : errno;
    if (!error)
        error = WriteAllAt(note.get(), text.constData(), text.size(), 0);
    // The destructor does not run for an object whose constructor throws, so the file is removed
    // here.
    if (error) {
        ::unlink(path.constData());
        throw WriteFailure(error);
    }
}

SaveNote::~SaveNote() {
    if (!kept)
        ::unlink(path.constData());
}

int SaveNote::Rewrite(const SaveNoteFacts& facts) {
    const QByteArray text = FormatSaveNote(facts);
    // When the new text is shorter, the old tail stays until ftruncate; ParseSaveNote would count
    // it as extra lines and refuse the note. Kept is written as given here, not derived from the
    // tag.
    if (const int error = WriteAllAt(note.get(), text.constData(), text.size(), 0))
        return error;
    return ::ftruncate(note.get(), off_t(text.size())) == 0 ? 0 : errno;
}

int SaveNote::SetState(SaveState state, bool sync) {
    const char letter = char(state);
    if (const int error = WriteAllAt(note.get(), &letter, 1, StateOffset))
        return error;
    if (!sync)
        return 0;
    if (::fdatasync(note.get()) != 0)
        return errno;
    // Syncing the file does not make its directory entry last, so the folder is synced too.
    const FileDescriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folderFd.IsOpen() && ::fsync(folderFd.get()) == 0 ? 0 : errno;
}
