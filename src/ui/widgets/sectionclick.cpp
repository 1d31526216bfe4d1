#include "sectionclick.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace vexa::ui {

namespace {

// Watches a field and its text box. A click (a press and release on one place, not a drag)
// selects the section there once the field has handled it: the field may have moved the cursor
// to its first section on taking the focus. A separator typed right after the field moved on to
// the next section by itself ("14" fills the hour) is the one already passed: it is dropped, so
// "14:05" gives 14:05 and not the seconds 05.
class SectionTyping : public QObject
{
public:
    SectionTyping(QDateTimeEdit *field, QLineEdit *text)
        : QObject(field), m_field(field), m_text(text)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_text)
            return OnText(event);
        if (watched != m_field)
            return false;
        if (event->type() == QEvent::KeyPress && !m_forwarding)
            return OnKey(static_cast<QKeyEvent *>(event));
        // Taking the focus after the click (a window made active by it) selects the first
        // section: the clicked one is selected again.
        if (event->type() == QEvent::FocusIn && m_clickedAt >= 0)
            SelectLater(m_clickedAt);
        if (event->type() == QEvent::FocusOut)
            m_clickedAt = -1;
        return false;
    }

private:
    bool OnText(QEvent *event)
    {
        if (event->type() != QEvent::MouseButtonPress
            && event->type() != QEvent::MouseButtonRelease)
            return false;
        const int at
            = m_text->cursorPositionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressedAt = at;
            return false;
        }
        if (at == m_pressedAt) {
            m_clickedAt = at;
            SelectLater(at);
        }
        return false;
    }

    // Once the field has handled what it is handling now.
    void SelectLater(int at)
    {
        QMetaObject::invokeMethod(
            this,
            [this, at] {
                m_text->setCursorPosition(at); // the field follows with its current section
                m_field->setSelectedSection(m_field->currentSection());
                m_advanced = false;
            },
            Qt::QueuedConnection);
    }

    bool OnKey(QKeyEvent *key)
    {
        const QString typed = key->text();
        const bool one = typed.size() == 1 && typed.front().isPrint();
        if (m_advanced && one && !typed.front().isLetterOrNumber()) {
            m_advanced = false;
            return true;
        }
        const int before = m_field->currentSectionIndex();
        m_forwarding = true;
        QCoreApplication::sendEvent(m_field, key); // the field's own handling
        m_forwarding = false;
        m_advanced = one && typed.front().isDigit() && m_field->currentSectionIndex() != before;
        m_clickedAt = -1;
        return true;
    }

    QDateTimeEdit *m_field;
    QLineEdit *m_text;
    int m_pressedAt = -1;
    int m_clickedAt = -1;    // the place of the last click, until a key is typed or the focus goes
    bool m_advanced = false; // the last key moved the field on to its next section
    bool m_forwarding = false;
};

} // namespace

void SelectSectionOnClick(QWidget *root)
{
    for (QDateTimeEdit *field : root->findChildren<QDateTimeEdit *>())
        if (auto *text = field->findChild<QLineEdit *>()) {
            auto *typing = new SectionTyping(field, text);
            text->installEventFilter(typing);
            field->installEventFilter(typing);
        }
}

} // namespace vexa::ui
