#pragma once

#include "platform/waitnotice.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vexa::ui {

// The window a start shows while it waits for something it needs (the database server, a lock
// another session holds): what it waits for and until when, and Quit, which ends the start. Not
// modal: the start goes on trying while it is up, and takes it down once the wait is over. A
// dialog, so that the splash gives way to it. Closing it is Quit as well.
class StartWaitNotice : public QDialog, public platform::IWaitNotice
{
public:
    explicit StartWaitNotice(QWidget *parent = nullptr);

    void Show(const QString &text) override;
    bool QuitAsked() const override { return m_quit; }

    QPushButton *QuitButton() const { return m_quitButton; }

protected:
    void reject() override;

private:
    QLabel *m_text;
    QPushButton *m_quitButton;
    bool m_quit = false;
};

} // namespace vexa::ui
