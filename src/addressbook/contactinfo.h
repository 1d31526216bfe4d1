#pragma once

#include "contactfield.h"
#include "platform/printcanvas.h"
#include "searchcontact.h"
#include "user.h"

#include <QList>
#include <vector>

class CBaseAddrBkManager;

// A contact-info layout: names the anonymous columns of a contact for one line of business,
// validates and normalises contacts, and says which labels it prints. The base keeps the field
// list and the search-algorithm table.
class CContactInfo
{
public:
    CContactInfo() = default;
    virtual ~CContactInfo() = default;
    CContactInfo(const CContactInfo &) = delete;
    CContactInfo &operator=(const CContactInfo &) = delete;

    // The engine the layout reads its settings from (area code, label position, the log).
    void SetAddressBook(CBaseAddrBkManager *addrBk) { m_addrBk = addrBk; }
    CBaseAddrBkManager *AddressBook() const { return m_addrBk; }

    // Layouts build their fields, then return this base Init: the label position and the search
    // algorithms (0, 105 or an algorithm's code).
    virtual int Init();
    virtual void CleanUp() {}
    virtual const QStringList &GetTextSearchAlgoNames() const
    {
        return SearchContact.TextAlgoNames;
    }
    virtual const QStringList &GetIntSearchAlgoNames() const { return SearchContact.IntAlgoNames; }
    virtual const QStringList &GetDateSearchAlgoNames() const
    {
        return SearchContact.DateAlgoNames;
    }
    // 1 when the contact may be stored (it may have been normalised); 0 with the message.
    virtual int Validate(CUser &contact, QString &error) const;
    // Index in Fields of the first field with the name (ignoring case), -1 when none.
    virtual int FindFieldIndex(const QString &name) const;
    // The first such field's type and column; both outputs keep their values when none.
    virtual void GetFieldTypeAndColumn(const QString &name, int &type, int &column) const;
    // Prints the label of the type (0 "Label No. 1035", 1 "Label No. 1012", 2 "Label No. 1029
    // (Simple)", 3 "Label No. 1029 (Full)") for the contact at the position (the row, or the side:
    // 0 left, 1 right) on one page. The base prints nothing.
    virtual void PrintLabel(vexa::platform::IPrintCanvas &, long /*userID*/, int /*labelType*/,
                            int /*labelPosition*/) const
    {
    }

    // The text of a choice value: empty when unset or outside the choice list.
    static QString ChoiceText(const CContactField &field, long index);

    // One field of a layout's table, in display order; the column follows from the order.
    struct FieldSpec
    {
        const char *name;
        int type = FieldText;
        QStringList choices = {};
        int lines = 1;      // editor height on the contact page
        int searchable = 1; // offered as a search criterion
    };

    QList<CContactField> Fields;
    int FieldCount = 0;
    int Label1035 = 1;
    int Label1029Simple = 0;
    int Label1029Full = 0;
    int Label1012 = 0;
    int Label1029XPos = 0;
    CSearchContact SearchContact;

protected:
    void SetLabelFlags(int label1035, int label1012, int label1029Simple, int label1029Full)
    {
        Label1035 = label1035;
        Label1012 = label1012;
        Label1029Simple = label1029Simple;
        Label1029Full = label1029Full;
    }
    // Appends the fields in display order, each taking the next free column of its kind.
    void DeclareFields(const std::vector<FieldSpec> &fields);

    // Validation steps the layouts combine.
    QString DefaultAreaCode() const;
    int IncludeAreaCode() const;
    // With IncludeAreaCode on, a number without "+" in its international form (numberform.h).
    void PrefixAreaCode(QString &mobile) const;
    static void CutTrailingPointZero(CUser &contact);
    // Keeps the digits; a leading "+" becomes "+", and so does a leading "(" unless the digits
    // are a valid national number of the area code's country; then the area-code prefix.
    void CleanMobileLeniently(QString &mobile) const;
    // Only digits and a leading "+" are allowed; then the area-code prefix.
    bool CheckMobileStrictly(QString &mobile, QString &error) const;

private:
    CBaseAddrBkManager *m_addrBk = nullptr;
};
