#pragma once

#include <QString>
#include <QStringList>

// The kinds of contact field; a field's Column counts within its kind.
enum ContactFieldType
{
    FieldText = 0,
    FieldChoice = 1,
    FieldDate = 2
};

// One named field of a contact-info layout.
class CContactField
{
public:
    CContactField() = default;
    CContactField(const QString &name, int type, int column, const QStringList &choices = {})
        : Name(name), Type(type), Choices(choices), Column(column)
    {
    }
    virtual ~CContactField() = default;
    CContactField(const CContactField &) = default;
    CContactField &operator=(const CContactField &) = default;

    QString Name;
    int Type = FieldText;
    QStringList Choices; // choice fields: the texts in index order
    int Lines = 1;
    int Searchable = 1;
    int Column = 0;
};
