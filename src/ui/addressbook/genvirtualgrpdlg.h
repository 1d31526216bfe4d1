#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CGenVirtualGrpDlg;
}

// "Generate Virtual Group": a new contact group with one generated contact for every mobile
// number of a range. Ends with OK once the group and its contacts are stored.
class CGenVirtualGrpDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr quint64 MaxMembers = 10000;
    static constexpr int DescriptionLimit = 200;

    explicit CGenVirtualGrpDlg(QWidget *parent = nullptr);
    ~CGenVirtualGrpDlg() override;

    // Checks the members in order; false with the first failure's message.
    bool ValidateEntries(QString &errorText);
    // The value of the text's leading digits, 0 when it starts with none.
    static quint64 LeadingNumber(const QString &text);

    void accept() override; // "OK"

    QString m_strGroupName;
    QString m_strDescription;
    QString m_strStartNumber;
    QString m_strEndNumber;
    quint64 m_nFirstMobile = 0;
    quint64 m_nLastMobile = 0;

private:
    std::unique_ptr<Ui::CGenVirtualGrpDlg> m_ui;
};
