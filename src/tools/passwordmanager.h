#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

// The access passwords, kept in the main database's Password table and addressed by position
// (index 0 is the one access password the dialogs use). Only salted PBKDF2 hashes are stored; a
// clear-text row left by an older database is accepted once and then rewritten as a hash.
class CPasswordManager
{
public:
    enum Result
    {
        Ok = 0,
        WrongOldPassword = 1,
        DatabaseError = 902
    };

    // Creates the table when missing and gives an older table its row key. false when the
    // database cannot be reached.
    static bool CreateTable();

    // Appends every stored row, in table order, to the list: Ok or DatabaseError. Until the
    // table has been read, every check fails (logged, the user told once) and each use of the
    // store tries to read it again.
    int LoadPasswords();
    // 1 when the password equals the stored one of that index (case counts) or none is stored
    // for it, else 0; 0 for every password while the table cannot be read.
    int CheckPassword(const QString &password, quint8 index);
    // Whether a password is stored for that index: without one CheckPassword lets any text
    // through, so a switch that asks for it guards nothing. True while the table cannot be
    // read: a password may be stored there.
    bool HasPassword(quint8 index);
    // WrongOldPassword when a password is stored for the index and oldPassword is not it;
    // otherwise stores newPassword (appended when none is stored for the index) and returns Ok,
    // or DatabaseError with nothing changed (also while the table cannot be read).
    int ChangePassword(const QString &oldPassword, const QString &newPassword, quint8 index);

    static QString Hash(const QString &password);
    static bool Matches(const QString &stored, const QString &password);
    static bool IsHashed(const QString &stored);

private:
    struct Row
    {
        qint64 id = 0;
        QString stored; // a hash, or clear text from an older database
    };
    static bool AddRowKey();
    bool Rewrite(int position, const QString &stored);
    struct UnreadableNotice;
    // Under m_lock: reads the table into the list unless it was read; false while it cannot be.
    bool Loaded(UnreadableNotice &notice);
    int LoadLocked(UnreadableNotice &notice);

    std::mutex m_lock; // the list: dialogs on the UI thread, nothing else yet
    std::vector<Row> m_rows;
    bool m_loaded = false;         // the table was read: the list is what it holds
    bool m_unreadableTold = false; // the user was told the passwords cannot be read
};
