/*
 * Routes each notice. It always goes to standard error first. Without a display it also goes to
 * the debug log; otherwise it is shown as a modal box on the application's thread. Box builds the
 * box from the notice's kind, caption and text, Show runs it, and Notify chooses between a direct
 * call and a queued one.
 */
#include "messageboxnotifier.h"

#include "core/resourcehandler.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace vexa::ui {

namespace {

QMessageBox::Icon IconFor(platform::NoticeKind kind)
{
    switch (kind) {
    case platform::NoticeKind::Information:
        return QMessageBox::Information;
    case platform::NoticeKind::Error:
        return QMessageBox::Critical;
    case platform::NoticeKind::Warning:
        break;
    }
    // Warning, and any value the switch does not name, get the warning icon.
    return QMessageBox::Warning;
}

void Show(const platform::Notice &notice)
{
    // exec blocks until the box is closed; the box is destroyed when the temporary unique_ptr
    // ends.
    MessageBoxNotifier::Box(notice)->exec();
}

} // namespace

std::unique_ptr<QMessageBox> MessageBoxNotifier::Box(const platform::Notice &notice)
{
    auto box = std::make_unique<QMessageBox>(IconFor(notice.kind), notice.caption, notice.text,
                                             QMessageBox::Ok);
    // Notices are plain text, and many quote what files and peers said.
    box->setTextFormat(Qt::PlainText);
    return box;
}

bool MessageBoxNotifier::HasDisplay()
{
    // An application that is not a QApplication, or no application at all, cannot show widgets, so
    // it counts as having no display.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void MessageBoxNotifier::Notify(const platform::Notice &notice)
{
    platform::StderrNotifier().Notify(notice);
    if (!HasDisplay()) {
        CResourceHandler::GetInstance()->Log(CDebugTool::Attention,
                                             notice.caption + QStringLiteral(": ") + notice.text);
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    // From another thread the notice is captured by value, so the queued lambda keeps its own copy
    // after Notify returns and the caller does not wait.
    if (QThread::currentThread() == app->thread())
        Show(notice);
    else
        QMetaObject::invokeMethod(
            app, [notice] { Show(notice); }, Qt::QueuedConnection);
}

} // namespace vexa::ui
