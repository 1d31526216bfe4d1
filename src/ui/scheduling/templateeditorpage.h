#pragma once

#include <QWidget>
#include <memory>

class CTemplateEditor;

namespace Ui {
class CTemplateEditorPage;
}

// The "Template Editor" page of the main work sheet: the stored message templates in
// alphabetical order and the form that adds, changes and deletes one. The content box inserts
// message tags and address-book tags; the store owns the templates.
class CTemplateEditorPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int MaxNameChars = 50;
    static constexpr int TypingLimit = 1000;
    static constexpr int MaxTextChars = 65535;

    explicit CTemplateEditorPage(QWidget *parent = nullptr);
    ~CTemplateEditorPage() override;

    // Whether a template may be stored; false with the reason. First failing check wins: empty
    // name, empty text, a text of more than 65535 characters.
    static bool ValidateTemplate(const QString &name, const QString &text, QString &error);

    // Empties the list and fills it from the store's cursor, in alphabetical order.
    void FillTemplateList();

    void OnAddTemplate();
    void OnUpdateTemplate();
    void OnDeleteTemplate();
    void OnClearEntries();
    void OnSelchangeTemplateList();

private:
    void SetEditing(bool editing);
    int SelectedTemplateID() const;
    // A successful Add, Update or Delete: the list again and a clean form.
    void Done();
    CTemplateEditor *Store() const;

    std::unique_ptr<Ui::CTemplateEditorPage> m_ui;
};
