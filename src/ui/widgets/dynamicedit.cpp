/*
 * Makes the one-line edit and turns the style bits into Qt settings. A single validator enforces
 * both the digits-only rule and the fit-the-width rule.
 */
#include "dynamicedit.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Without AutoScroll an edit takes no more text than its box shows, as a plain Windows edit.
class FitsTheBox : public QValidator
{
public:
    explicit FitsTheBox(QLineEdit *edit, bool digitsOnly)
        : QValidator(edit), m_edit(edit), m_digitsOnly(digitsOnly)
    {
    }
    State validate(QString &text, int &) const override
    {
        // Any character outside 0-9 rejects the whole text, so pasted text containing one letter
        // is refused.
        if (m_digitsOnly)
            for (const QChar c : text)
                if (c < u'0' || c > u'9')
                    return Invalid;
        if (!m_fitWidth)
            return Acceptable;
        // The room is the inner width less the text margins and 6 more pixels. For example, a
        // 100-pixel contents rectangle with no margins leaves 94, and text wider than that is
        // refused.
        const int room = m_edit->contentsRect().width() - m_edit->textMargins().left()
                         - m_edit->textMargins().right() - 6;
        return m_edit->fontMetrics().horizontalAdvance(text) <= room ? Acceptable : Invalid;
    }
    bool m_fitWidth = false;

private:
    QLineEdit *m_edit;
    bool m_digitsOnly;
};

} // namespace

QLineEdit *CDynamicEdit::Create(QWidget *parent, int controlID)
{
    auto *edit = new QLineEdit(m_caption, parent);
    edit->setFrame(true);
    edit->setReadOnly(m_style & DynamicStyle::ReadOnly);
    if (m_style & DynamicStyle::RightAligned)
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const bool digitsOnly = m_style & DynamicStyle::DigitsOnly;
    const bool fitWidth = !(m_style & DynamicStyle::AutoScroll);
    // The validator is made only when one of its two rules applies. It is parented to the edit,
    // which therefore owns it.
    if (digitsOnly || fitWidth) {
        auto *validator = new FitsTheBox(edit, digitsOnly);
        validator->m_fitWidth = fitWidth;
        edit->setValidator(validator);
    }
    return static_cast<QLineEdit *>(Place(edit, parent, controlID));
}
