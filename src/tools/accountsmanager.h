#pragma once

#include "accountsitem.h"
#include "accountslistset.h"
#include "accountsquery.h"
#include "accountstype.h"
#include "accounttimingitem.h"
#include "accttaxitem.h"
#include "mcitem.h"
#include "passwordmanager.h"

#include <map>
#include <vector>

namespace vexa::platform {
class IPrintCanvas;
}

// The accounts engine: account records (receipts) with their items, the reference lists they
// refer to (account types, payment types, canned descriptions), the day's time slots, the account
// types the accounts desk preselects, the taxes, the invoice prefix, the receipt print origin and
// the password store. The base part of the tools manager; used from the user-interface thread.
//
// Every database operation follows the tools' pattern (CToolsOperation): the global database lock
// for the whole operation, all its writes in one transaction, and memory (ID counters, lists)
// changed only once the database has taken the change. Results are 0 or DatabaseError.
class CAccountsManager
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseError = 902
    };

    // Settings, tables, reference lists, ID counters, time slots and passwords: Ok, or
    // DatabaseError when the tables cannot be made or the records or time slots cannot be read.
    int Init();
    void Stop() {}

    // Settings read at Init.
    qint32 GetLastAccountsID() const { return m_lastAccountsID; }
    QString GetINVHeader() const { return m_invHeader; }
    int GetStartXPos() const { return m_startXPos; }
    int GetStartYPos() const { return m_startYPos; }

    // The taxes of General.ini [Accounts] NumOfTax and [AccountTax], in order 1 to NumOfTax, and
    // the sum of their percents. Read at Init and again whenever the tax settings are saved.
    void LoadTaxes();
    const std::vector<CAcctTaxItem> &GetTaxes() const { return m_taxes; }
    int GetTotalTaxPercent() const { return m_totalTaxPercent; }

    CPasswordManager &GetPasswordManager() { return m_passwordManager; }

    // Account records.
    // Gives the record the next AccountsID (set in the caller's record) and each item the next
    // AccountsItemID; the record and all its items are stored together or not at all.
    int AddAccount(CAccountsItem &record);
    // Rewrites the first row with the record's AccountsID and replaces its items by the record's,
    // with new item IDs. No such row: nothing is written, Ok.
    int UpdateAccount(const CAccountsItem &record);
    // The first row with the ID into record (unchanged when there is none); its items are
    // appended in table order. Always Ok; a failure reaches the user through the notifier.
    int GetAccount(qint32 accountsID, CAccountsItem &record);
    // Deletes the first item row with the ID; its record stays, even without items.
    int DeleteAccountsItem(qint32 accountsItemID);
    // Marks the record of the item void: " [Void]" is appended to its reference number once.
    int VoidAccount(qint32 accountsItemID);
    // 0 when there is none or the database cannot be read.
    qint32 GetAccountsIDByItemID(qint32 accountsItemID);
    // The whole reference number apart from letter case; 0 when none or unreadable.
    qint32 GetAccountsIDByRefNum(const QString &referenceNum);
    // Appends the records of the period (today, this month or the days from start to end, by the
    // process clock) that match the book, payment type and customer, in AccountsID order, each
    // with only its items of the query's account types.
    int QueryAccounts(const CAccountsQuery &query, std::vector<CAccountsItem> &records);

    // Reference lists: the database row and the memory entry change together.
    int AddAccountsType(const QString &text);
    int UpdateAccountsType(qint32 id, const QString &text);
    int DeleteAccountsType(qint32 id);
    int AddPaymentType(const QString &text);
    int UpdatePaymentType(qint32 id, const QString &text);
    int DeletePaymentType(qint32 id);
    int AddAccountsDesc(const QString &text);
    int UpdateAccountsDesc(qint32 id, const QString &text);
    int DeleteAccountsDesc(qint32 id);
    // How many records use an entry of a reference list: records with an item of the account
    // type, records paid by the payment type, records with an item of the description's text.
    // -1 when the database cannot be read (the user is told through the notifier).
    enum class ReferenceList
    {
        Descriptions,
        AccountTypes,
        PaymentTypes
    };
    int CountRecordsUsing(ReferenceList list, qint32 id);

    const std::map<qint32, QString> &GetAccountTypes() const { return m_accountTypes; }
    const std::map<qint32, QString> &GetPaymentTypes() const { return m_paymentTypes; }
    const std::vector<CAccountsType> &GetAccountsDescs() const { return m_descriptions; }

    // The account types the accounts desk preselects: kept and written to General.ini
    // [Accounts] DefAcctType as "%ld," pieces.
    const std::vector<qint32> &GetDefaultAccountTypes() const { return m_defaultAccountTypes; }
    void SetDefaultAccountTypes(const std::vector<qint32> &ids);
    // "2,5," and "2,5" give 2 and 5; ",," gives 0 and 0; each piece is read as strtol reads it.
    static std::vector<qint32> ParseDefaultAccountTypes(const QString &text);
    static QString FormatDefaultAccountTypes(const std::vector<qint32> &ids);

    // The time slots: rows 0, 1 and 2 (morning, afternoon, night) get the times, in the table
    // and in memory; nothing changes when the table cannot be written.
    void SetTimeSlots(const QDateTime &morningFrom, const QDateTime &morningTo,
                      const QDateTime &afternoonFrom, const QDateTime &afternoonTo,
                      const QDateTime &nightFrom, const QDateTime &nightTo);
    void GetTimeSlots(std::vector<CAccountTimingItem> &slots) const { slots = m_timingItems; }

    // Medical certificates and time chits, numbered from the counter of [CompanyMC], whose one
    // row is made with the table.
    // Stores the document and advances the counter, both or neither. A time chit is stored with
    // NumOfDays 0, a certificate without start and end times.
    int AddMC(const CMCItem &item);
    // The first [CompanyMC] row's name and counter; both untouched when the table is empty.
    int GetCompanyMCInfo(QString &companyName, qint32 &curInvNum);
    int IncrementMCNumber();
    // Append every document, or those whose patient name or NRIC is the whole criterion apart
    // from letter case (an empty criterion matches nothing), in table order. Always Ok; a
    // failure reaches the user through the notifier.
    int GetAllMCs(std::vector<CMCItem> &items);
    int SearchMCs(const QString &name, const QString &nric, std::vector<CMCItem> &items);
    // The document's Type becomes 3 (void); an unknown ID changes nothing.
    int VoidMC(qint32 mcId);

    // Printouts, one page each, drawn at the print origin (StartXPos, StartYPos) under the
    // letterhead of General.ini [LetterHead]: the receipt of the accounts record with the ID and
    // a certificate or time chit as the item holds it. The canvas's font is the same after.
    void PrintReceipt(vexa::platform::IPrintCanvas &canvas, qint32 accountsID);
    void PrintMC(vexa::platform::IPrintCanvas &canvas, const CMCItem &item) const;

private:
    // One reference list: its table, its counter and how memory mirrors it.
    int AddToList(const CAccountsListSet &table, qint32 &lastID, const QString &text,
                  const std::function<void(qint32)> &remember);
    int UpdateInList(const CAccountsListSet &table, qint32 id, const QString &text,
                     const std::function<void()> &remember);
    int DeleteFromList(const CAccountsListSet &table, qint32 id,
                       const std::function<void()> &forget);
    bool CreateTables();
    void LoadList(const CAccountsListSet &table, qint32 &lastID,
                  const std::function<void(CAccountsType &&)> &remember);
    bool InsertItems(class CToolsOperation &op, qint32 accountsID,
                     const std::vector<CAccountsSubItem> &items, qint32 &lastItemID);

    std::vector<CAccountTimingItem> m_timingItems;
    std::vector<CAccountsType> m_descriptions;
    std::vector<qint32> m_defaultAccountTypes;
    std::map<qint32, QString> m_accountTypes;
    std::map<qint32, QString> m_paymentTypes;
    std::vector<CAcctTaxItem> m_taxes;
    int m_totalTaxPercent = 0;
    CPasswordManager m_passwordManager;
    qint32 m_lastAccountsID = 0;
    qint32 m_lastAccountsItemID = 0;
    qint32 m_lastAccountsTypeID = 0;
    qint32 m_lastAccountsPaymentTypeID = 0;
    qint32 m_lastAccountsDescID = 0;
    int m_startXPos = 0;
    int m_startYPos = 0;
    QString m_invHeader;
};
