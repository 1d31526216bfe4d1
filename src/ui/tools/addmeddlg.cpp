/*
 * Adds or changes one medication or X-ray record: patient, NRIC, doctor's appointment book, type,
 * date and time, and a grid of item rows whose name column offers the names of the chosen type.
 * SetRecord switches to modify mode before the first show; showEvent runs InitDialog once, which
 * fills the combos and grid, loads the record's rows and only then connects the type and patient
 * combos. FormRecord turns the form into a record for both Save and Print Labels. After a first
 * successful add the dialog stays open in modify mode on the new record, so a further Save updates
 * it, and m_savedAny notes that a save succeeded.
 */
#include "addmeddlg.h"

#include "accountsfill.h"
#include "accountsgriddelegate.h"
#include "core/resourcehandler.h"
#include "itemgrid.h"
#include "mcrules.h"
#include "medicationrules.h"
#include "platform/clock.h"
#include "tools/toolsmanager.h"
#include "toolsprintouts.h"
#include "ui_addmeddlg.h"

#include <QMessageBox>

namespace accounts = vexa::ui::accounts;

CAddMedDlg::CAddMedDlg(QWidget *parent) : QDialog(parent), m_ui(std::make_unique<Ui::CAddMedDlg>())
{
    m_ui->setupUi(this);
    // Add mode starts at the current date and time, cut to the minute; SetRecord overwrites both
    // for a modification.
    const QDateTime now = vexa::platform::Clock::Now();
    m_ui->dateEdit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    m_ui->dateEdit->setDate(now.date());
    m_ui->timeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_ui->timeEdit->setTime(QTime(now.time().hour(), now.time().minute()));
    for (CShadeButton *button : {m_ui->saveButton, m_ui->cancelButton, m_ui->printLabelsButton})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);
    connect(m_ui->saveButton, &QPushButton::clicked, this, &CAddMedDlg::OnSave);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->printLabelsButton, &QPushButton::clicked, this, &CAddMedDlg::OnPrintLabels);
}

CAddMedDlg::~CAddMedDlg() = default;

CMedicationManager &CAddMedDlg::Engine() const
{
    return CResourceHandler::GetInstance()->GetToolsManager()->GetMedicationManager();
}

void CAddMedDlg::SetRecord(const CMedicationEntity &record)
{
    // Calling SetRecord is what selects modify mode; there is no separate setter for it.
    m_modify = true;
    m_record = record;
    // The NRIC comes from the saved record, not from the patient's contact.
    m_ui->nricEdit->setText(record.NRIC);
    m_ui->dateEdit->setDate(record.Date.date());
    m_ui->timeEdit->setTime(QTime(record.Date.time().hour(), record.Date.time().minute()));
}

void CAddMedDlg::showEvent(QShowEvent *event)
{
    if (!m_initialised) {
        m_initialised = true;
        InitDialog();
    }
    QDialog::showEvent(event);
}

void CAddMedDlg::InitDialog()
{
    // The medication names are read once into m_names, which FillNameOptions filters by type each
    // time it runs.
    accounts::FillSorted(*m_ui->patientCombo, accounts::ContactEntries());
    Engine().GetMedicationDescList(m_names);
    BuildGrid();
    accounts::FillSorted(*m_ui->doctorCombo, accounts::BookEntries());

    if (m_modify) {
        setWindowTitle(QStringLiteral("Modify Medication / X-Ray Record"));
        // The type combo's index is the stored type value itself, so its entries follow
        // CMedDescEntity's numbering, Medication included.
        m_ui->typeCombo->setCurrentIndex(m_record.MedicationTypeID);
        // The patient is the contact the record was saved for, never a namesake. A contact
        // that is gone leaves the saved name in the box with no entry chosen.
        const int patient = m_record.PatientID > 0
                                ? m_ui->patientCombo->findData(qlonglong(m_record.PatientID))
                                : -1;
        m_ui->patientCombo->setCurrentIndex(patient);
        if (patient < 0)
            m_ui->patientCombo->setEditText(m_record.PatientName);
        // A doctor's book that is no longer listed falls back to the first book, or to none when
        // the list is empty.
        const int doctor = m_ui->doctorCombo->findData(m_record.ApptBookID);
        m_ui->doctorCombo->setCurrentIndex(doctor >= 0                      ? doctor
                                           : m_ui->doctorCombo->count() > 0 ? 0
                                                                            : -1);
        FillGrid();
    } else {
        setWindowTitle(QStringLiteral("Add Medication / X-Ray Record"));
        m_ui->typeCombo->setCurrentIndex(CMedDescEntity::Medication);
        m_ui->patientCombo->setCurrentIndex(-1);
        m_ui->doctorCombo->setCurrentIndex(m_ui->doctorCombo->count() > 0 ? 0 : -1);
    }
    // Run once by hand, since the type combo's signal is not connected yet.
    FillNameOptions();
    // Connected only now, so that the record's own NRIC stays in the box as it opens.
    connect(m_ui->typeCombo, &QComboBox::currentIndexChanged, this, &CAddMedDlg::FillNameOptions);
    // From here on, choosing a patient replaces the NRIC with that contact's.
    connect(m_ui->patientCombo, &QComboBox::currentIndexChanged, this,
            &CAddMedDlg::OnPatientChanged);
}

void CAddMedDlg::BuildGrid()
{
    QTableWidget *grid = m_ui->itemGrid;
    vexa::ui::SetUpItemGrid(*grid,
                            {"Name of Medication/X-Ray", "Quantity", "Tablets/Teaspoon",
                             "Times Daily", "Timing", "Expiry Date"},
                            {180, 70, 120, 70, 130, 80}, ItemRows);
    std::vector<accounts::ListEntry> timings;
    // Timing cells offer three fixed texts that carry no ID.
    for (const char *timing : {"Morning", "Afternoon", "Morning & Afternoon"})
        timings.push_back({QString::fromLatin1(timing), {}});
    grid->setItemDelegateForColumn(TimingColumn,
                                   new CGridComboDelegate(std::move(timings), false, grid, false));
}

void CAddMedDlg::FillNameOptions()
{
    // The names of the chosen type; what the cells already hold stays.
    const quint8 type = m_ui->typeCombo->currentIndex() == CMedDescEntity::Medication
                            ? CMedDescEntity::Medication
                            : CMedDescEntity::XRay;
    std::vector<accounts::ListEntry> names;
    for (const CMedDescEntity &name : m_names)
        if (name.MedicationType == type)
            names.push_back({name.Description, name.MedicationID});
    QTableWidget *grid = m_ui->itemGrid;
    // The old delegate is freed with deleteLater, only once control is back in the event loop,
    // rather than while this slot runs.
    QAbstractItemDelegate *old = grid->itemDelegateForColumn(NameColumn);
    grid->setItemDelegateForColumn(NameColumn,
                                   new CGridComboDelegate(std::move(names), false, grid));
    if (old)
        old->deleteLater();
    // Repaints the cells so they are drawn with the new delegate.
    grid->viewport()->update();
}

void CAddMedDlg::FillGrid()
{
    QTableWidget *grid = m_ui->itemGrid;
    // Rows 1 to ItemRows, as in the accounts dialog; items past ItemRows are not shown.
    int row = 1;
    for (const CMedicationItemEntity &item : m_record.items) {
        if (row > ItemRows)
            break;
        // One engine lookup per item turns its stored ID into the name shown in the cell.
        CMedDescEntity name;
        name.MedicationID = item.MedicationItemID;
        Engine().GetMedicationDesc(name);
        // A name deleted from the list shows no text, yet the row keeps its ID unless another
        // name is chosen: the item is not lost when the record is saved.
        grid->item(row, NameColumn)->setText(name.Description);
        grid->item(row, NameColumn)->setData(Qt::UserRole, item.MedicationItemID);
        grid->item(row, QuantityColumn)->setText(item.Quantity);
        grid->item(row, DosageColumn)->setText(item.Dosage);
        grid->item(row, FreqColumn)->setText(item.Freq);
        grid->item(row, TimingColumn)->setText(item.Timing);
        grid->item(row, ExpiryColumn)->setText(item.ExpiryDate);
        ++row;
    }
}

void CAddMedDlg::OnPatientChanged()
{
    // A typed name that matches no contact leaves the NRIC as it is.
    if (accounts::HasChosenEntry(*m_ui->patientCombo))
        m_ui->nricEdit->setText(vexa::ui::mc::ChosenPatientNric(*m_ui->patientCombo));
}

CMedicationEntity CAddMedDlg::FormRecord() const
{
    CMedicationEntity record;
    // 0 in add mode; OnSave reads the new ID back from the record after AddMedication.
    record.MedicationRecordID = m_modify ? m_record.MedicationRecordID : 0;
    record.ApptBookID = accounts::HasChosenEntry(*m_ui->doctorCombo)
                            ? m_ui->doctorCombo->currentData().toInt()
                            : -1;
    // A type combo with nothing chosen (-1) is stored as 0 rather than wrapping around in the
    // quint8 cast.
    record.MedicationTypeID = quint8(std::max(0, m_ui->typeCombo->currentIndex()));
    const bool patientChosen = accounts::HasChosenEntry(*m_ui->patientCombo);
    // -1 and an empty name when the text matches no listed contact.
    record.PatientID = patientChosen ? m_ui->patientCombo->currentData().toInt() : -1;
    record.PatientName = patientChosen ? m_ui->patientCombo->currentText() : QString();
    record.NRIC = m_ui->nricEdit->text();
    record.Date = QDateTime(m_ui->dateEdit->date(),
                            QTime(m_ui->timeEdit->time().hour(), m_ui->timeEdit->time().minute()));

    std::vector<vexa::ui::medication::ItemRow> rows;
    const QTableWidget *grid = m_ui->itemGrid;
    // All ItemRows rows go to ItemsFromRows, blank ones included; it decides which rows become
    // items and is given FindMedicationID to turn a name into an ID.
    for (int row = 1; row <= ItemRows; ++row) {
        const auto text = [&](int column) { return grid->item(row, column)->text(); };
        vexa::ui::medication::ItemRow line;
        line.name = text(NameColumn);
        // An ID stored on the name cell, as FillGrid stores the loaded item's, travels with the
        // row.
        const QVariant id = grid->item(row, NameColumn)->data(Qt::UserRole);
        if (id.isValid())
            line.medicationID = id.toInt();
        line.quantity = text(QuantityColumn);
        line.dosage = text(DosageColumn);
        line.freq = text(FreqColumn);
        line.timing = text(TimingColumn);
        line.expiryDate = text(ExpiryColumn);
        rows.push_back(line);
    }
    const CMedicationManager &engine = Engine();
    record.items = vexa::ui::medication::ItemsFromRows(
        rows, [&engine](const QString &name) { return engine.FindMedicationID(name); });
    return record;
}

void CAddMedDlg::OnSave()
{
    // Patient first, then type: only the first failing check is shown, and nothing is saved.
    if (!accounts::HasChosenEntry(*m_ui->patientCombo)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select a valid patient name!"));
        return;
    }
    if (!accounts::HasChosenEntry(*m_ui->typeCombo)) {
        QMessageBox::warning(this, QStringLiteral("Error"),
                             QStringLiteral("Please select a valid type!"));
        return;
    }
    CMedicationEntity record = FormRecord();
    // Neither branch closes the dialog; each successful save sets m_savedAny, and a failed one
    // returns with the form as typed.
    if (m_modify) {
        if (Engine().UpdateMedication(record) != CMedicationManager::Ok)
            return;
        m_savedAny = true;
        QMessageBox::information(this, QStringLiteral("Modify Record"),
                                 QStringLiteral("Record modified successfully!"));
        return;
    }
    if (Engine().AddMedication(record) != CMedicationManager::Ok)
        return;
    // From now on this dialog holds the record it added: a further Save changes it.
    m_modify = true;
    m_savedAny = true;
    // Only the new ID is copied back into m_record; FormRecord reads every other field from the
    // form on the next save.
    m_record.MedicationRecordID = record.MedicationRecordID;
    setWindowTitle(QStringLiteral("Modify Medication / X-Ray Record"));
    QMessageBox::information(this, QStringLiteral("Add Record"),
                             QStringLiteral("Record added successfully!"));
}

void CAddMedDlg::OnPrintLabels()
{
    // Prints from the form as it stands, whether it has been saved or not.
    vexa::ui::PreviewAndPrint(this, vexa::ui::MedicationLabelsPrintout(FormRecord()));
}
