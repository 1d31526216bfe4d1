#pragma once

#include "template.h"

#include <QString>
#include <vector>

// The message templates and message tags every message editor and sender shares. The scheduler
// owns the one editor. Templates are changed and walked on the user-interface thread only; the
// tag list is fixed by Init, before any worker starts, so every thread may read it.
class CTemplateEditor
{
public:
    enum Result
    {
        Ok = 0,
        DatabaseFailed = 303
    };

    CTemplateEditor() = default;
    virtual ~CTemplateEditor() = default;
    CTemplateEditor(const CTemplateEditor &) = delete;
    CTemplateEditor &operator=(const CTemplateEditor &) = delete;

    int Init();
    void CleanUp();

    int AddTemplate(const QString &name, const QString &text);
    int DeleteTemplate(int templateID);
    int UpdateTemplate(int templateID, const QString &name, const QString &text);
    // 1 with both outs filled when found (the cursor left on it); 0, outs untouched, otherwise.
    int GetTemplate(int templateID, QString &name, QString &text);

    // The shared cursor: MoveFirstTemplate, then while IsEndOfTemplates() is 0 read the current
    // template and MoveNextTemplate.
    void MoveFirstTemplate() { m_cursor = 0; }
    int IsEndOfTemplates() const { return m_cursor >= m_templates.size() ? 1 : 0; }
    int GetCurTemplateID() const;
    QString GetCurTemplateName() const;
    void MoveNextTemplate();

    // tag = the text of that tag ID; untouched when no tag has the ID.
    void GetMsgTag(int msgTagID, QString &tag) const;
    void GetMsgTags(std::vector<CMsgTag> &tags) const { tags = m_msgTags; }

    // Replaces every occurrence of tag in message (case counts) by value, cut once to limit
    // characters when limit is not 0: to its first word when that fits, else to the first limit
    // characters. An empty tag replaces nothing; an inserted value is never searched again.
    static void ReplaceMsgTag(QString &message, const QString &tag, const QString &value,
                              int limit);

private:
    std::vector<CTemplate> m_templates;
    std::vector<CMsgTag> m_msgTags;
    size_t m_cursor = 0;
    int m_highestTemplateID = 0;
};
