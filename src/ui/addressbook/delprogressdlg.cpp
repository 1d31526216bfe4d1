/*
 * Builds the "Delete Group" progress window, a label above a bar, at least 300 pixels wide; both
 * widgets are public, so whoever runs the deletion sets their text and value.
 */
#include "delprogressdlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CDelProgressDlg::CDelProgressDlg(QWidget *parent)
    : QDialog(parent), m_label(new QLabel), m_progress(new QProgressBar)
{
    setWindowTitle(QStringLiteral("Delete Group"));
    m_label->setObjectName(QStringLiteral("progressLabel"));
    m_progress->setObjectName(QStringLiteral("progressBar"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_progress);
    setMinimumWidth(300);
}
