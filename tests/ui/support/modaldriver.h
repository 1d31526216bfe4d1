#pragma once

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

namespace vexa::test {

// A message box as the user saw it, and the button the driver pressed.
struct SeenMessageBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    QImage picture; // the box as it stood when answered, for a test to save
};

// Plays the user for modal windows on the offscreen platform, so code that calls exec() can be
// tested as it stands. While it lives it watches for the active modal window:
// - a message box is recorded and answered by the first rule whose text it contains, else by
//   the default answer (Ok); a rule given again for the same words replaces the earlier one;
// - any other dialog gets the next queued action (OnNextDialog) when its type matches; one that
//   nothing expects is rejected after a few seconds and fails the test, so a test never hangs;
//   so is a dialog (or message box) still waiting a few seconds after its action or answer.
// Actions run from the event loop, so they may open further modal windows in turn.
class ModalDriver : public QObject
{
    Q_OBJECT
public:
    ModalDriver();
    ~ModalDriver() override; // fails the test when queued actions were never used

    void SetDefaultAnswer(QMessageBox::StandardButton button) { m_defaultAnswer = button; }
    void AnswerMessageBox(const QString &textContains, QMessageBox::StandardButton button);
    // Saves a picture (SavePicture) of the first message box whose text contains the words.
    void PictureOfMessageBox(const QString &textContains, const QString &fileName);
    // Drops every answer given so far (a table of cases answering one question differently).
    void ForgetAnswers() { m_rules.clear(); }

    template <class Dialog> void OnNextDialog(std::function<void(Dialog &)> action)
    {
        m_actions.push_back({&Dialog::staticMetaObject, [action](QWidget *widget) {
                                 action(*static_cast<Dialog *>(widget));
                             }});
    }

    const std::vector<SeenMessageBox> &MessageBoxes() const { return m_seen; }
    QStringList MessageBoxTexts() const;
    int PendingActions() const { return static_cast<int>(m_actions.size()); }

private:
    struct Action
    {
        const QMetaObject *type;
        std::function<void(QWidget *)> run;
    };
    void Poll();
    void Answer(QMessageBox *box);
    // Counts the polls the same modal window has stayed on top; true once it is too many.
    bool WaitedTooLong(QWidget *modal);
    void Dismiss(QWidget *modal);

    QTimer m_timer;
    QMessageBox::StandardButton m_defaultAnswer = QMessageBox::Ok;
    std::vector<std::pair<QString, QMessageBox::StandardButton>> m_rules;
    std::vector<std::pair<QString, QString>> m_pictures; // text contained, file name
    std::deque<Action> m_actions;
    std::vector<SeenMessageBox> m_seen;
    QSet<QWidget *> m_handled;
    QPointer<QWidget> m_waitingOn;
    int m_waitedPolls = 0;
};

// Small hands for actions: find a named child and type into it or click it. Both fail the test
// when there is no such child.
void TypeInto(QWidget &root, const QString &objectName, const QString &text);
void ClickOn(QWidget &root, const QString &objectName);
// Types the path into a (non-native) file dialog and accepts it.
void SaveAs(QFileDialog &chooser, const QString &path);

} // namespace vexa::test
