#pragma once

#include <QStringList>
#include <vector>

// The conditions of an advanced contact search, one entry per condition in each list; the number
// of conditions is the size of FieldNames. Contacts must meet every condition.
class CAdvContactQuery
{
public:
    virtual ~CAdvContactQuery() = default;

    void Add(const QString &field, const QString &algo, const QString &pattern, int type,
             int column)
    {
        FieldNames << field;
        AlgoNames << algo;
        Patterns << pattern;
        FieldTypes.push_back(type);
        Columns.push_back(column);
    }

    QStringList FieldNames;
    QStringList AlgoNames;
    QStringList Patterns; // a choice field's pattern is the chosen index in decimal
    std::vector<int> FieldTypes;
    std::vector<int> Columns;
};
