#include "sectionclick.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace vexa::ui {

namespace {

const char *const SetUpProperty = "vexaSelectsSectionOnClick";

// A key that types nothing by itself and only changes what the next key types, or a lock: a
// keyboard sends Shift (for ":" or "/" on many layouts), AltGr, Caps Lock and the like as key
// presses of their own, between the keys that type. Qt names a fifth-level shift no key at all.
bool ChangesOnlyTheNextKey(const QKeyEvent &key)
{
    if (!key.text().isEmpty())
        return false;
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Multi_key:
    case Qt::Key_unknown:
    case 0:
        return true;
    default:
        return false;
    }
}

// Watches a field and its text box. A click (a press and release on one place, not a drag)
// selects the section there once the field has handled it: the field may have moved the cursor
// to its first section on taking the focus. A separator typed right after the field moved on to
// the next section by itself ("14" fills the hour) is the one already passed: it is dropped, so
// "14:05" gives 14:05 and not the seconds 05. Modifier keys pressed on the way to the separator
// (Shift for ":") are the field's as ever but do not end that step.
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
        if (event->type() == QEvent::KeyPress && !m_forwarding) {
            auto *key = static_cast<QKeyEvent *>(event);
            return ChangesOnlyTheNextKey(*key) ? false : OnKey(key);
        }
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

// Sets up each date and time field as it is polished, which every widget is once before it is
// first shown.
class EveryField : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto *field = qobject_cast<QDateTimeEdit *>(watched))
                SelectSectionOnClick(field);
        return false;
    }
};

} // namespace

void SelectSectionOnClick(QDateTimeEdit *field)
{
    if (field->property(SetUpProperty).toBool())
        return;
    auto *text = field->findChild<QLineEdit *>();
    if (!text)
        return;
    field->setProperty(SetUpProperty, true);
    auto *typing = new SectionTyping(field, text);
    text->installEventFilter(typing);
    field->installEventFilter(typing);
}

void SelectSectionOnClickInEveryField()
{
    static EveryField watch;
    qApp->installEventFilter(&watch);
}

} // namespace vexa::ui
