/*
 * A dialog that lets the user pick a file and a format, then writes the report handed over through
 * SetInput. OnBrowse sets m_fileName from a save dialog whose filter and default suffix follow the
 * file type list. OnGenerate maps the list index to a ReportType and stamps a copy of the input
 * with the current time. It then runs WriteTransactionReport under RunWithProgress and shows the
 * outcome. The name field is read-only, so only the browse dialog or a direct assignment to the
 * public m_fileName changes the target.
 */
#include "transactionreportdlg.h"

#include "core/spreadsheet.h"
#include "platform/clock.h"
#include "ui/widgets/backgroundwork.h"
#include "ui/widgets/shadebutton.h"
#include "ui/widgets/workbookexport.h"
#include "ui/widgets/pickerfolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using vexa::ui::messaging::ReportResult;
using vexa::ui::messaging::ReportType;

namespace {

// The title of every message box this dialog shows.
const QString Caption = QStringLiteral("Transaction Report Generation");

// One file type's name filter and default suffix. TypeChoices is indexed by FileType, so its order
// must match the items added to m_type in the constructor.
struct TypeChoice
{
    const char *filter;
    const char *suffix;
};
// By the file type list's order.
constexpr TypeChoice TypeChoices[] = {{"HTML Files (*.html)", "html"},
                                      {"Text Documents (*.txt)", "txt"},
                                      {"Excel Files (*.xlsx)", "xlsx"}};

} // namespace

CTransactionReportDlg::CTransactionReportDlg(QWidget *parent)
    : QDialog(parent), m_fileEdit(new QLineEdit(this)), m_type(new QComboBox(this)),
      m_generate(new CShadeButton(QStringLiteral("Generate\n Report"), this)),
      m_cancel(new CShadeButton(QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Generate Transaction Report"));
    m_fileEdit->setObjectName(QStringLiteral("fileNameEdit"));
    m_fileEdit->setReadOnly(true);
    auto *browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QStringLiteral("browseButton"));
    setTabOrder(m_fileEdit, browse); // the button that fills the field comes right after it
    m_type->setObjectName(QStringLiteral("fileTypeCombo"));
    m_type->addItems(
        {QStringLiteral("HTML"), QStringLiteral("Text Document"), QStringLiteral("MS Excel")});
    // HTML is preselected, matching the first filter of the browse dialog.
    m_type->setCurrentIndex(HtmlType);
    m_generate->setObjectName(QStringLiteral("generateButton"));
    // As the default button, Generate is triggered by Enter.
    m_generate->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    for (CShadeButton *button : {m_generate, m_cancel})
        button->SetShade(CShadeButton::HardBump, 8, 10, 0, Qt::black);

    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("File name : "), this));
    file->addWidget(m_fileEdit, 1);
    file->addWidget(browse);
    auto *type = new QHBoxLayout;
    type->addWidget(new QLabel(QStringLiteral("File type : "), this));
    type->addWidget(m_type, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_generate);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addLayout(type);
    layout->addLayout(buttons);
    resize(440, 160);

    connect(browse, &QPushButton::clicked, this, &CTransactionReportDlg::OnBrowse);
    connect(m_generate, &QPushButton::clicked, this, &CTransactionReportDlg::OnGenerate);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CTransactionReportDlg::OnBrowse()
{
    // The clamp keeps the table index in range: with no selection, currentIndex is -1, and this
    // picks 0, the HTML filter and suffix.
    const int type = std::clamp(m_type->currentIndex(), int(HtmlType), int(ExcelType));
    QFileDialog chooser(this, windowTitle());
    chooser.setObjectName(QStringLiteral("reportFileDialog"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const TypeChoice &choice : TypeChoices)
        filters << QString::fromLatin1(choice.filter);
    filters << QStringLiteral("All Files (*)");
    chooser.setNameFilters(filters);
    // The first three filters are the TypeChoices in FileType order and "All Files" comes after
    // them, so filters[type] is the matching filter and "All Files" is never preselected.
    chooser.selectNameFilter(filters[type]);
    // The save dialog appends this suffix to a typed name without one, so "report" becomes
    // "report.txt" for the text type.
    chooser.setDefaultSuffix(QString::fromLatin1(TypeChoices[type].suffix));
    const QStringList chosen = vexa::ui::RunFileDialog(chooser);
    // Cancelling the chooser keeps the previously chosen file.
    if (chosen.isEmpty())
        return;
    m_fileName = chosen.front();
    m_fileEdit->setText(m_fileName);
}

void CTransactionReportDlg::OnGenerate()
{
    // No file has been chosen through the browse dialog yet.
    if (m_fileName.isEmpty()) {
        QMessageBox::warning(this, Caption, QStringLiteral("Please specify a valid file name!"));
        return;
    }
    // The type chosen now decides the form, whatever the file's extension.
    ReportType type = ReportType::Html;
    // Any other index, including -1, writes HTML.
    if (m_type->currentIndex() == TextType)
        type = ReportType::Text;
    else if (m_type->currentIndex() == ExcelType)
        type = ReportType::Excel;
    // The stored input is copied and stamped now, so the report's generation time is the moment
    // Generate was pressed, not when SetInput ran.
    vexa::ui::messaging::ReportInput input = m_input;
    input.generated = vexa::platform::Clock::Now();
    const QString path = m_fileName;
    ReportResult result;
    vexa::ui::RunWithProgress(this, Caption, QStringLiteral("Generating the transaction report..."),
                              [&](vexa::ui::WorkProgress &progress) {
                                  result = vexa::ui::messaging::WriteTransactionReport(
                                      type, path, input, progress);
                              });
    switch (result.outcome) {
    case ReportResult::Written:
        QMessageBox::information(
            this, Caption,
            vexa::ui::SavedAsText(
                QStringLiteral("Transaction Report generated successfully!"), path,
                type == ReportType::Excel ? CSpreadSheet::WorkbookFileFor(path) : path));
        accept();
        return;
    // A cancelled run shows nothing and leaves the dialog open so the user can try again.
    case ReportResult::Cancelled:
        return;
    case ReportResult::Failed:
        // An empty error becomes a fixed phrase, so the message never ends with a bare colon.
        QMessageBox::warning(this, Caption,
                             QStringLiteral("The transaction report could not be written to %1: %2")
                                 .arg(path, result.error.isEmpty()
                                                ? QStringLiteral("no reason was given")
                                                : result.error));
        return;
    }
}
