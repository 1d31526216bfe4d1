#pragma once

#include <QDialog>

class QCheckBox;

// "Delete Contact Group": confirms a group's deletion and asks whether its contacts go too.
class CDelUserGrpDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CDelUserGrpDlg(QWidget *parent = nullptr);

    bool GetDeleteContacts() const { return m_bDeleteContacts; }

    void accept() override; // "YES"

    bool m_bDeleteContacts = false;

private:
    QCheckBox *m_deleteContacts;
};
