/*
 * Asks the user what to do with unsaved changes and unfinished saves that an editor left behind,
 * and carries out the answer. OfferLeftBehind goes either to the one record named on the command
 * line, or through the records in turn and then the unfinished saves. A record must be claimed
 * before it is asked about or read; RecoverInto then rebuilds its text, shows it in this window
 * and has RecoveryKeeper open a new record before the old one is discarded. One window takes one
 * recovered document, so a further one is passed by its id to a new editor.
 */
#include "app/Caption.h"
#include "app/ClientTextArea.h"
#include "app/CommandLine.h"
#include "app/RecoveryKeeper.h"
#include "app/frmMainForm.h"
#include "files/Document.h"
#include "files/SaveLeftovers.h"
#include "platform/Failure.h"
#include "platform/MessageStyle.h"
#include "platform/NativePath.h"
#include "platform/Platform.h"
#include "recovery/EditTarget.h"
#include "recovery/RecordFile.h"
#include "recovery/RecoveredText.h"
#include "recovery/RecoveryStore.h"

#include <QDateTime>
#include <QLocale>

#include <new>

namespace {

const QString RecoverTitle = QStringLiteral("Recover Document");
const QString UnfinishedSaveTitle = QStringLiteral("Unfinished Save");

// The document a record is of, as the user knows it: its file's full path, or Untitled.
QString RecordedName(const RecordSummary& summary) {
    // Tested first: without a document in the summary there is no file name or path to go by, and
    // the question speaks of "A document" instead.
    if (!summary.HasDocument)
        return QStringLiteral("A document");
    if (!summary.Document.HasFileName)
        return QStringLiteral("Untitled");
    return DisplayablePath(PathFromNative(summary.Document.Path));
}

QString RecoveryQuestion(const RecordSummary& summary) {
    QString text = RecordedName(summary) +
                   QStringLiteral(" has unsaved changes that Tyloran kept when it was closed "
                                  "unexpectedly");
    // A time of 0 would read as the start of 1970, so the date is left out then, and also when the
    // record has no document.
    if (summary.HasDocument && summary.LastChangeMilliseconds > 0)
        text += QStringLiteral(", last changed ") +
                QLocale::system().toString(
                    QDateTime::fromMSecsSinceEpoch(summary.LastChangeMilliseconds),
                    QLocale::ShortFormat);
    text += QStringLiteral(".");
    if (summary.Damaged)
        text += QStringLiteral(" Part of them is damaged; what can be read will be recovered.");
    return text + QStringLiteral(" Would you like to recover them? (Clicking No will discard "
                                 "the changes, Cancel keeps them for the next start)");
}

// The record's id as its files name it, which a command line can carry.
std::optional<QByteArray> IdOf(const RecordSummary& summary) {
    // No file names, or a first name that does not parse, both give nullopt: OfferRecords then
    // starts no editor, and RecoverNamedRecord passes the record over.
    if (summary.Names.isEmpty())
        return std::nullopt;
    const auto parsed = ParseRecordName(summary.Names.front());
    if (!parsed)
        return std::nullopt;
    // The id is the first 16 characters of the name that parsed; whatever follows them is dropped.
    return summary.Names.front().left(16);
}

} // namespace

// Without a recovery store the records are skipped, but unfinished saves are still looked for. A
// Failure or a lack of memory ends here and does not reach the caller.
void frmMainForm::OfferLeftBehind() {
    try {
        if (RecoveryStore* store = recoveryKeeper().Store()) {
            if (const std::optional<QByteArray> id = RecordOfCommandLine(CommandLine)) {
                // Another editor asked about this record and found the saves' leftovers.
                RecoverNamedRecord(*store, *id);
                return;
            }
            OfferRecords(*store);
        }
        OfferUnfinishedSaves(
            ScanSaveLeftovers(LeftoverAgeSeconds.value_or(DefaultLeftoverAgeSeconds)));
    } catch (const Failure&) {
        // A record or a leftover that cannot be read stays for a later start.
    } catch (const std::bad_alloc&) {
    }
}

// recoveredOne is needed beside the other tests, because a recovered document may itself be
// untitled and empty. It takes RecoverInto's result, so a record that could not be recovered
// leaves the window free for the next one.
bool frmMainForm::MayTakeRecovered() const {
    return !recoveredOne && !document().HasFileName() && !document().IsModified() &&
           document().IsEmpty();
}

// The parameter hides the settings member of the same name. Each record is claimed before its
// question is shown, so that two editors do not ask about the same one.
void frmMainForm::OfferRecords(RecoveryStore& store) {
    for (const RecordSummary& summary : store.LeftBehind()) {
        std::unique_ptr<ClaimedRecord> claimed = store.Claim(summary);
        if (!claimed)
            continue; // another editor took it meanwhile
        const int answer = services.ShowMessage(RecoveryQuestion(summary), RecoverTitle,
                                                MessageStyle::YesNoCancel | MessageStyle::Question);
        if (answer == Answer::No) {
            claimed->Discard();
        } else if (answer == Answer::Yes) {
            if (MayTakeRecovered()) {
                recoveredOne = RecoverInto(*claimed);
                continue;
            }
            // One window holds one document: the next one opens in an editor of its own,
            // which must find the record let go.
            const std::optional<QByteArray> id = IdOf(summary);
            // The order matters: the claim is dropped, WaitForDisk lets the disk's work finish,
            // and only then is the new editor started. Started sooner, it could fail to claim the
            // record and report the changes as taken.
            claimed.reset();
            store.WaitForDisk();
            // Without an id the test stops before StartEditor. The record has been let go but not
            // discarded, which is why the message can say that the changes are kept.
            if (!id || !StartEditor(RecoverCommandLine(*id)))
                services.ShowMessage(RecordedName(summary) +
                                         QStringLiteral(" could not be opened in another window. "
                                                        "Its changes are kept for the next start."),
                                     RecoverTitle,
                                     MessageStyle::OkOnly | MessageStyle::Exclamation);
        }
        // Cancel lets go of the record, which the next start offers again.
    }
}

// Passes over records with another id and those without one, since nullopt differs from any id. A
// match that cannot be claimed leads on to the message at the end; one that is claimed ends the
// search even if RecoverInto fails, as that has shown its own message.
void frmMainForm::RecoverNamedRecord(RecoveryStore& store, const QByteArray& id) {
    for (const RecordSummary& summary : store.LeftBehind()) {
        if (IdOf(summary) != id)
            continue;
        if (std::unique_ptr<ClaimedRecord> claimed = store.Claim(summary)) {
            recoveredOne = RecoverInto(*claimed);
            return;
        }
    }
    services.ShowMessage(QStringLiteral("The unsaved changes could not be recovered: another "
                                        "editor has taken them, or they are gone."),
                         RecoverTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
}

// Returns true once the window holds the recovered document. The edits are first applied to a
// separate buffer, and neither the window nor the document is touched before that, so the early
// return leaves both as they were.
bool frmMainForm::RecoverInto(ClaimedRecord& claimed) {
    const RecordContents contents = claimed.Read();
    // There is no first text when the record has no document or when FirstText finds none; the
    // message below tells the two cases apart by HasDocument.
    std::optional<TextBuffer> first =
        contents.HasDocument ? FirstText(contents, fileSystem) : std::nullopt;
    if (!first) {
        // Kept: the user may yet put the file back, or discard the record at the next start.
        const QString name = contents.HasDocument && contents.Document.HasFileName
                                 ? DisplayablePath(PathFromNative(contents.Document.Path))
                                 : QStringLiteral("The document");
        services.ShowMessage(
            contents.HasDocument
                ? name + QStringLiteral(" has been changed or deleted by another program since "
                                        "its changes were kept, so they could not be recovered. "
                                        "They are kept for the next start.")
                : QStringLiteral("The unsaved changes are damaged and could not be recovered."),
            RecoverTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
        return false;
    }
    // The new record starts from the first text whole, which it writes as its snapshot.
    const QString firstText = first->Text();
    // Only after firstText is taken may first be moved from. The edits then change buffer, while
    // firstText stays the text from before them.
    TextBuffer buffer = std::move(*first);
    BufferTarget target(buffer);
    const AppliedEdits applied = ApplyEdits(contents.Edits, target);
    const RecordedDocument& recorded = contents.Document;
    // The text area must have the buffer before the keeper is called, because the record opened
    // there reads the current text from the text area.
    txtClientArea->SetBuffer(std::move(buffer));
    document().Recovered(PathFromNative(recorded.Path), recorded.Title, recorded.HasFileName,
                         recorded.Format, recorded.Identity);
    SetCaption(recorded.HasFileName ? DocumentCaption(recorded.Title, Caption())
                                    : UntitledCaption(Caption()));
    // Only the edits that went in are passed on: if applied.Applied is 7 of 10, the first 7 go to
    // the new record, so that firstText and those edits give the text on screen.
    recoveryKeeper().Recovered(
        recorded, firstText,
        std::vector<RecordedEdit>(contents.Edits.begin(),
                                  contents.Edits.begin() + qsizetype(applied.Applied)));
    // Must stay after the call above: discarded earlier, the changes would for a while exist in
    // memory only.
    claimed.Discard();
    if (applied.Stopped || contents.Damaged())
        services.ShowMessage(
            QStringLiteral("Part of the unsaved changes was damaged: the text is recovered as "
                           "far as they could be read. Please check it before you save it."),
            RecoverTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
    return true;
}

// Runs within the session's AboutToLoad signal, so the user has answered before the session goes
// on. Failures are dropped here so that they do not reach it.
void frmMainForm::OfferUnfinishedSavesOf(const QString& path) {
    try {
        OfferUnfinishedSaves(
            ScanSaveLeftoversOf(path, LeftoverAgeSeconds.value_or(DefaultLeftoverAgeSeconds)));
    } catch (const Failure&) {
    } catch (const std::bad_alloc&) {
    }
}

// Takes the leftovers by value, so each UnfinishedSave lives until its question is answered. On
// Cancel neither Discard nor Restore is called.
void frmMainForm::OfferUnfinishedSaves(SaveLeftovers leftovers) {
    for (const std::unique_ptr<UnfinishedSave>& save : leftovers.Unfinished) {
        const QString name = DisplayablePath(save->Path());
        const QString text =
            QStringLiteral("Saving ") + name +
            QStringLiteral(" did not finish when Tyloran was closed unexpectedly, and the file "
                           "may be incomplete.") +
            (save->SameFile() ? QString()
                              : QStringLiteral(" It has been changed or deleted since.")) +
            QStringLiteral(" Would you like to restore it as it was before that save? (Clicking "
                           "No will keep the file as it is now, Cancel asks again at the next "
                           "start)");
        const int answer = services.ShowMessage(
            text, UnfinishedSaveTitle, MessageStyle::YesNoCancel | MessageStyle::Exclamation);
        if (answer == Answer::No) {
            save->Discard();
        } else if (answer == Answer::Yes) {
            // Caught inside the loop: a restore that fails is reported with the place of its
            // backup, and the next save is still asked about.
            try {
                save->Restore();
            } catch (const Failure& failure) {
                services.ShowMessage(
                    QStringLiteral("An error occured. Number: ") + QString::number(failure.Number) +
                        QStringLiteral(", Description: ") + failure.Description +
                        QStringLiteral(". The old bytes of ") + name +
                        QStringLiteral(" are kept in ") +
                        DisplayablePath(PathFromNative(save->BackupPath())) + QStringLiteral("."),
                    UnfinishedSaveTitle, MessageStyle::OkOnly | MessageStyle::Exclamation);
            }
        }
    }
}
