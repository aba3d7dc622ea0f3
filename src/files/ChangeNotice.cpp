/*
 * Decides when another program's change to the file is told, and in what words. Observe measures
 * each look at the path against the known file and holds at most one notice; Take hands it out and
 * fixes its kind until Answered or Start. Answered and Told both make the path as last seen the
 * new baseline.
 */
#include "files/ChangeNotice.h"

#include "platform/MessageStyle.h"
#include "platform/NativePath.h"

FileChangeKind ClassifyChange(const std::optional<FileIdentity>& known, const PathState& now) {
    if (now.What != PathState::File)
        return known ? FileChangeKind::Gone : FileChangeKind::Unchanged;
    if (!known)
        return FileChangeKind::Replaced;
    if (now.Identity == *known)
        return FileChangeKind::Unchanged;
    // Inode numbers are unique only within one device, so both must match; a save by renaming
    // brings another inode and counts as Replaced.
    const bool sameFile =
        now.Identity.Device == known->Device && now.Identity.Inode == known->Inode;
    return sameFile ? FileChangeKind::ChangedInPlace : FileChangeKind::Replaced;
}

void ChangeNotices::Start(const std::optional<FileIdentity>& file) {
    known = file;
    pending.reset();
    answering = false;
}

bool ChangeNotices::Observe(const PathState& now) {
    // Take sets answering only with a notice pending, and whatever resets pending meanwhile clears
    // answering, so pending holds a value here.
    if (answering) {
        pending->Seen = now;
        return false;
    }
    const FileChangeKind kind = ClassifyChange(known, now);
    const bool wasPending = pending.has_value();
    if (kind == FileChangeKind::Unchanged)
        pending.reset();
    else
        pending = ChangeNotice{kind, now};
    // True only on the step from none to waiting: three looks at a growing file give true, false,
    // false.
    return !wasPending && pending;
}

std::optional<ChangeNotice> ChangeNotices::Take(bool windowActive, bool modalOpen) {
    if (!pending || answering || !windowActive || modalOpen)
        return std::nullopt;
    answering = true;
    // Returns a copy; the notice itself stays, for Observe to update and Answered to read.
    return pending;
}

void ChangeNotices::Answered() {
    if (!answering)
        return;
    const PathState& seen = pending->Seen;
    // seen refers into pending, so the identity must be copied out before the reset.
    known = seen.What == PathState::File ? std::optional(seen.Identity) : std::nullopt;
    pending.reset();
    answering = false;
}

void ChangeNotices::Told() {
    if (!pending || answering)
        return;
    // Answered ignores a notice that was not taken, so this one is marked as taken first.
    answering = true;
    Answered();
}

bool OffersReload(FileChangeKind kind) {
    return kind == FileChangeKind::ChangedInPlace || kind == FileChangeKind::Replaced;
}

NoticeMessage MessageForNotice(FileChangeKind kind, bool modified, const QString& fileTitle) {
    const QString title = DisplayablePath(fileTitle);
    const QString caption = QStringLiteral("File Changed");
    if (!OffersReload(kind))
        return {title + QStringLiteral(" has been deleted or moved by another program. Its text "
                                       "is kept open, and Save will write it again."),
                caption, MessageStyle::OkOnly | MessageStyle::Information};
    if (!modified)
        return {title + QStringLiteral(" has been changed by another program. Do you want to "
                                       "reload it?"),
                caption, MessageStyle::YesNo | MessageStyle::Question};
    // Reloading throws away the user's work, so it must be chosen, never taken by Enter.
    return {title + QStringLiteral(" has been changed by another program. Do you want to reload "
                                   "it and lose your unsaved changes?"),
            caption,
            MessageStyle::YesNo | MessageStyle::Exclamation | MessageStyle::DefaultButton2};
}
