#include "takeoverquestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace vexa::ui {

std::unique_ptr<QMessageBox> TakeOverQuestion(const QString &text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("Vexa"), text,
                                             QMessageBox::Yes | QMessageBox::Cancel);
    box->setTextFormat(Qt::PlainText); // it names a PC as a file read from a share names it
    box->button(QMessageBox::Yes)->setText(QStringLiteral("Take Over"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

bool AskToTakeOver(const QString &text)
{
    return TakeOverQuestion(text)->exec() == QMessageBox::Yes;
}

} // namespace vexa::ui
