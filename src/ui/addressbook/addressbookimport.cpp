/*
 * Runs the contact import from a file. RunAddressBookImport chains the file chooser, the
 * column-mapping dialog, validation, the report dialog and storing, and each long step runs under
 * a progress dialog. ValidateImport asks the engine about each record and splits the records into
 * passed and failed, keeping each failure's reason in GrpIDList. StoreImport creates the new
 * groups, resolves the records' group placeholders, then stores the passed records in chunks and
 * copies each stored chunk back. StoreOutcomeText turns the way storing ended into the warning
 * shown afterwards.
 */
#include "addressbookimport.h"

#include "addressbook/baseaddrbkmanager.h"
#include "addressbookui.h"
#include "core/debugtool.h"
#include "importaddrbookdlg.h"
#include "importconvert.h"
#include "importreportdlg.h"
#include "selectimportdlg.h"
#include "ui/widgets/backgroundwork.h"

#include <QMessageBox>

namespace vexa::ui {

namespace {

const QString Caption = QStringLiteral("Import Address Book");
// The debug log gets a line every this many records, not one for each of 100,000.
constexpr int LogEvery = 1000;

} // namespace

// records is taken by value, so each record can be moved into passed or failed.
bool ValidateImport(CBaseAddrBkManager &addrBk, std::vector<CUser> records, ValidatedImport &out,
                    platform::IProgress &progress)
{
    // Resets out so it holds only this run's records; after a cancel it keeps the ones sorted so
    // far.
    out = ValidatedImport();
    progress.SetRange(0, int(records.size()));
    progress.SetStep(1);
    for (size_t i = 0; i < records.size(); ++i) {
        if (progress.Cancelled())
            return false;
        CUser &record = records[i];
        QString error;
        // ValidateContact gets the record by reference, so whatever it changes is what gets moved
        // on.
        if (addrBk.ValidateContact(record, error)) {
            out.passed.push_back(std::move(record));
        } else {
            // GrpIDList is reused on a failed record to carry the reason to the report dialog.
            record.GrpIDList = error;
            out.failed.push_back(std::move(record));
        }
        // Logs at 1000, 2000, … and at the last record, so 2,500 records give three lines (1000,
        // 2000, 2500).
        if ((i + 1) % LogEvery == 0 || i + 1 == records.size())
            addrBk.Log(CDebugTool::Note,
                       QStringLiteral("Validating import contacts %1 ...").arg(i + 1));
        progress.StepIt();
    }
    return true;
}

StoreOutcome StoreImport(CBaseAddrBkManager &addrBk, std::vector<CUser> &passed,
                         const QStringList &newGroups, platform::IProgress &progress)
{
    StoreOutcome outcome;
    const int total = int(passed.size());
    progress.SetTitle(QStringLiteral("Import Address Book Progress"));
    progress.SetRange(0, total);
    // A cancel here returns before any group is created.
    if (progress.Cancelled()) {
        outcome.result = CBaseAddrBkManager::Cancelled;
        return outcome;
    }
    std::vector<long> groupIDs;
    // Groups are created before any contact is stored. If one cannot be created, its name goes
    // into failedGroup and no contact is stored.
    if (!CreateNewGroups(addrBk, newGroups, passed, groupIDs, outcome.failedGroup)) {
        outcome.result = CBaseAddrBkManager::DatabaseFailed;
        return outcome;
    }
    // Uses the IDs just returned for the new groups, so it must run after CreateNewGroups and
    // before any record is stored.
    ResolvePlaceholders(passed, groupIDs);
    // With 1,200 records and ImportChunk at 500, the chunks start at 0, 500 and 1000 and hold 500,
    // 500 and 200 records.
    for (int first = 0; first < total; first += ImportChunk) {
        if (progress.Cancelled()) {
            outcome.result = CBaseAddrBkManager::Cancelled;
            break;
        }
        const int count = std::min(ImportChunk, total - first);
        // Storing works on a copy, so a refused chunk leaves its range of passed untouched.
        std::vector<CUser> chunk(passed.begin() + first, passed.begin() + first + count);
        // A non-zero result ends the loop, and stored keeps the end of the last chunk that was
        // stored.
        if (const int result = addrBk.StoreContacts(chunk)) {
            outcome.result = result;
            break;
        }
        // The chunk is moved back after storing, so passed keeps whatever the engine changed in
        // the stored records.
        std::move(chunk.begin(), chunk.end(), passed.begin() + first);
        outcome.stored = first + count;
        addrBk.Log(CDebugTool::Note,
                   QStringLiteral("Importing contacts %1 ...").arg(outcome.stored));
        // The percentage uses 64-bit arithmetic: 500 of 1,200 stored gives 41.
        progress.SetText(QStringLiteral("Importing %1 percent complete")
                             .arg(qint64(outcome.stored) * 100 / total));
        progress.SetPos(outcome.stored);
    }
    return outcome;
}

QString StoreOutcomeText(const StoreOutcome &outcome, const std::vector<CUser> &passed)
{
    // A group failure takes precedence, since then nothing was stored and the counts mean nothing.
    if (!outcome.failedGroup.isNull())
        return QStringLiteral("The contact group \"%1\" could not be created, so no contact was "
                              "imported.")
            .arg(outcome.failedGroup);
    // A result of 0 means every chunk was stored, so there is nothing to report.
    if (outcome.result == 0)
        return QString();
    const QString why = outcome.result == CBaseAddrBkManager::Cancelled
                            ? QStringLiteral("The import was cancelled")
                            : QStringLiteral("The database refused a contact");
    // stored is also the index of the first record not stored: with stored at 1000 the message
    // names passed[1000] and calls it passed contact 1001.
    return QStringLiteral("%1: %2 of the %3 passed contacts were stored. The first contact not "
                          "stored is \"%4\" (passed contact %5).")
        .arg(why)
        .arg(outcome.stored)
        .arg(passed.size())
        .arg(passed[size_t(outcome.stored)].ContactInfoStr[0])
        .arg(outcome.stored + 1);
}

bool RunAddressBookImport(QWidget *parent)
{
    CSelectImportDlg select(parent);
    if (select.exec() != QDialog::Accepted)
        return false;
    CImportAddrBookDlg import(parent);
    import.SetFileName(select.GetFileName());
    if (import.exec() != QDialog::Accepted)
        return false;
    std::vector<CUser> records;
    import.GetImportedContacts(records);
    CBaseAddrBkManager &addrBk = AddressBook();
    ValidatedImport validated;
    // records is moved into the worker, so it is empty afterwards. A false return from
    // RunWithProgress ends the command before the report is shown.
    if (!RunWithProgress(parent, Caption, QStringLiteral("Validating import contacts..."),
                         [&](WorkProgress &work) {
                             WorkProgressAdapter progress(work);
                             ValidateImport(addrBk, std::move(records), validated, progress);
                         }))
        return false;
    // The report shows both lists, and only accepting it leads on to storing.
    CImportReportDlg report(parent);
    report.SetPassedContacts(validated.passed);
    report.SetFailedContacts(validated.failed);
    if (report.exec() != QDialog::Accepted)
        return true; // nothing stored, no group created
    StoreOutcome outcome;
    // The return value here is not used; outcome, filled in by the worker, tells how storing
    // ended.
    RunWithProgress(parent, QStringLiteral("Import Address Book Progress"),
                    QStringLiteral("Importing contacts..."), [&](WorkProgress &work) {
                        WorkProgressAdapter progress(work);
                        outcome
                            = StoreImport(addrBk, validated.passed, import.NewGroups(), progress);
                    });
    const QString message = StoreOutcomeText(outcome, validated.passed);
    if (!message.isEmpty())
        QMessageBox::warning(parent, Caption, message);
    return true;
}

} // namespace vexa::ui
