#pragma once

#include "user.h"
#include "usergrp.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The [User], [UserGrp] and [UserGrpMembers] tables of one data source ("Vexa Main" for the local
// engine, "VexaExt" for the server engine). Every statement binds its values; table and column
// names are quoted because "User" is a reserved word on some servers.
class CUserSet
{
public:
    explicit CUserSet(const QString &dataSource) : m_dataSource(dataSource) {}

    const QString &DataSource() const { return m_dataSource; }

    // Creates the tables that are missing. False with the reason when the source cannot be used.
    bool EnsureTables(QString *error = nullptr) const;

    // Every [User] row in the table's own order, the groups parsed from [GrpIDList] and the
    // carrier text left empty. False (and no rows) when the table cannot be read.
    bool ReadAll(std::vector<CUser> &users, QString *error = nullptr) const;
    // The first row with the UserID.
    bool ReadOne(long userID, CUser &user, bool *found, QString *error = nullptr) const;
    bool ReadGroups(std::vector<CUserGrp> &groups, QString *error = nullptr) const;
    // The largest UserID / UserGrpID in the table, 0 when it is empty.
    bool MaxUserID(long &value, QString *error = nullptr) const;
    bool MaxGrpID(long &value, QString *error = nullptr) const;

    // Row writes; [GrpIDList] is built from the contact's GrpIDs. Call inside a transaction when
    // several rows must change together.
    bool Insert(const CUser &user, QString *error = nullptr) const;
    bool Update(const CUser &user, QString *error = nullptr) const; // every column by UserID
    bool Delete(long userID, QString *error = nullptr) const;
    bool InsertGroup(const CUserGrp &group, QString *error = nullptr) const;
    bool UpdateGroup(const CUserGrp &group, QString *error = nullptr) const;
    bool DeleteGroup(long grpID, QString *error = nullptr) const;

    static QString StrColumnName(unsigned index)
    {
        return QStringLiteral("ContactInfoStr%1").arg(index + 1);
    }
    static QString IntColumnName(unsigned index)
    {
        return QStringLiteral("ContactInfoInt%1").arg(index + 1);
    }
    static QString DateColumnName(unsigned index)
    {
        return QStringLiteral("ContactInfoDate%1").arg(index + 1);
    }

private:
    bool Run(const QString &sql, const QVariantList &values, QString *error) const;

    QString m_dataSource;
};
