#pragma once

#include "template.h"

#include <QString>
#include <vector>

// The [Template] table of the main data source: TemplateID, TemplateName, TemplateText.
class CTemplateSet
{
public:
    explicit CTemplateSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CTemplate> &templates) const; // in table order
    bool Insert(const CTemplate &entry) const;
    bool Update(const CTemplate &entry) const;
    bool Delete(int templateID) const;

private:
    QString m_dataSource;
};

// The [MsgTag] table: MsgTagID, MsgTag, MsgTagName. The program never changes its rows; a fresh
// database gets one row per tag ID the senders use.
class CMsgTagSet
{
public:
    explicit CMsgTagSet(QString dataSource);

    bool EnsureTable(QString *error = nullptr) const;
    bool ReadAll(std::vector<CMsgTag> &tags) const; // in table order

private:
    QString m_dataSource;
};
