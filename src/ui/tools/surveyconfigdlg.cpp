/*
 * Edits the survey engine's default sample size, its duplicate check and the check's day limit.
 * The constructor lays out the fields and fills them from the survey manager, which it reaches
 * through the resource handler. OnSave parses both numbers and refuses a zero through ConfigError.
 * Only then does it write all three settings and accept. Cancel rejects without touching the
 * engine.
 */
#include "surveyconfigdlg.h"

#include "core/resourcehandler.h"
#include "surveyformrules.h"
#include "tools/toolsmanager.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Each call looks the engine up again through the resource handler singleton; the dialog keeps no
// pointer to it.
CSurveyManager &Engine()
{
    return CResourceHandler::GetInstance()->GetToolsManager()->GetSurveyManager();
}

} // namespace

CSurveyConfigDlg::CSurveyConfigDlg(QWidget *parent)
    : QDialog(parent), m_sampleSize(new QLineEdit(this)),
      m_checkDup(new QCheckBox(QStringLiteral("Check for duplication before sending sms"), this)),
      m_dupLimit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Call Centre Survey Configuration"));
    m_sampleSize->setObjectName(QStringLiteral("sampleSizeEdit"));
    m_checkDup->setObjectName(QStringLiteral("checkDupCheck"));
    m_dupLimit->setObjectName(QStringLiteral("dupLimitEdit"));
    m_dupLimit->setMaximumWidth(60);

    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(save, &QPushButton::clicked, this, &CSurveyConfigDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Default Sample Size : "), this), 0, 0);
    layout->addWidget(m_sampleSize, 0, 1);
    layout->addWidget(m_checkDup, 1, 0, 1, 2);
    auto *limit = new QHBoxLayout;
    limit->addWidget(
        new QLabel(QStringLiteral("Do not send sms to recipients who received sms within "), this));
    limit->addWidget(m_dupLimit);
    limit->addWidget(new QLabel(QStringLiteral("days."), this));
    limit->addStretch();
    layout->addLayout(limit, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);

    // The fields are filled from the engine's current values, so the dialog opens showing what was
    // last saved.
    const CSurveyManager &engine = Engine();
    m_sampleSize->setText(QString::number(engine.GetSampleSize()));
    m_dupLimit->setText(QString::number(engine.GetDupLimit()));
    m_checkDup->setChecked(engine.GetCheckDup());
}

void CSurveyConfigDlg::OnSave()
{
    // Text that is no whole number reads as 0, so "" or "abc" both give 0, which ConfigError then
    // refuses. "-5" reads as -5 and passes.
    const int sampleSize = vexa::ui::survey::ConfigNumber(m_sampleSize->text());
    const int dupLimit = vexa::ui::survey::ConfigNumber(m_dupLimit->text());
    const QString error = vexa::ui::survey::ConfigError(sampleSize, dupLimit);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Error"), error);
        return;
    }
    // Nothing is written until both numbers pass. A refused save leaves all three settings
    // unchanged and the dialog open.
    CSurveyManager &engine = Engine();
    engine.SetSampleSize(sampleSize);
    engine.SetDupLimit(dupLimit);
    engine.SetCheckDup(m_checkDup->isChecked());
    accept();
}
