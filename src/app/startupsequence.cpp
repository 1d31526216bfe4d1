#include "startupsequence.h"

#include "core/icmp.h"
#include "platform/database.h"
#include "platform/datafolder.h"
#include "platform/privatefiles.h"

#include <vector>

#include <algorithm>
#include <array>

namespace {

struct SlotInfo
{
    ManagerSlot slot;
    int createFailedCode;
    const char *initLog;
};

// Start-up order, the code when a manager cannot be created, and the line logged once it started.
constexpr std::array<SlotInfo, 9> StartOrder{{
    {ManagerSlot::AddressBook, 101, "Address Book Init Completed"},
    {ManagerSlot::Tools, 901, "Tools Manager Init Completed"},
    {ManagerSlot::Agents, 501, "Agent Manager Init Completed"},
    {ManagerSlot::Transactions, 503, "Transaction Manager Init Completed"},
    {ManagerSlot::Events, 701, "Event Manager Init Completed"},
    {ManagerSlot::Scheduler, 301, "Scheduler Init Completed"},
    {ManagerSlot::AutoResponse, 401, "Auto Response Manager Init Completed"},
    {ManagerSlot::ApptBk, 801, "Appt Book Manager Init Completed"},
    {ManagerSlot::EIManager, 201, "EI Manager Init Completed"},
}};

struct CleanUpRow
{
    const char *text;         // progress text shown first
    const char *previousDone; // NOTE logged after the text: the previous manager is gone
    int stepsBefore;          // bar steps before the manager is stopped
    ManagerSlot slot;
    int stepsAfter;
};

// Shutdown order. Every row's text and log line appear even when its manager was never created,
// and the bar takes 20 steps in all.
constexpr std::array<CleanUpRow, 9> CleanUpOrder{{
    {"Cleaning up of EIM components...", nullptr, 4, ManagerSlot::EIManager, 6},
    {"Cleaning up of ARS components...", "EI Manager CleanUp Completed", 0,
     ManagerSlot::AutoResponse, 1},
    {"Cleaning up of Appointment Book Manager components...", "Auto Response CleanUp Completed", 0,
     ManagerSlot::ApptBk, 7},
    {"Cleaning up of Scheduler components...", "Appointment Book CleanUp Completed", 0,
     ManagerSlot::Scheduler, 1},
    // The host monitor, when one is held, goes with the event manager.
    {"Cleaning up of Event Manager components...", "Scheduler CleanUp Completed", 0,
     ManagerSlot::Events, 1},
    {"Cleaning up of Transaction Manager components...", "Event Manager CleanUp Completed", 0,
     ManagerSlot::Transactions, 0},
    {"Cleaning up of Agent Manager components...", "Transaction Manager CleanUp Completed", 0,
     ManagerSlot::Agents, 0},
    {"Cleaning up of Tools Manager components...", "Agent Manager CleanUp Completed", 0,
     ManagerSlot::Tools, 0},
    {"Cleaning up of Address Book components...", "Tools Manager CleanUp Completed", 0,
     ManagerSlot::AddressBook, 0},
}};

void Note(CResourceHandler &handler, const char *text)
{
    handler.Log(CDebugTool::Note, QString::fromLatin1(text));
}

// Its worker only hands alerts to the external interface manager, which is stopped by now but
// not yet deleted.
void StopHostMonitor(CResourceHandler &handler)
{
    if (CICMP *monitor = handler.GetHostMonitor()) {
        monitor->Stop();
        handler.SetHostMonitor(nullptr);
        delete monitor;
    }
}

void Advance(vexa::platform::IProgress &progress, int steps)
{
    for (int i = 0; i < steps; ++i)
        progress.StepIt();
}

} // namespace

StartupSequence::StartupSequence(std::vector<std::unique_ptr<IManagerStep>> steps, StartupUi ui)
    : m_steps(std::move(steps)), m_ui(std::move(ui))
{
}

IManagerStep *StartupSequence::StepFor(ManagerSlot slot) const
{
    const auto it = std::find_if(m_steps.begin(), m_steps.end(),
                                 [slot](const auto &step) { return step->Slot() == slot; });
    return it == m_steps.end() ? nullptr : it->get();
}

int StartupSequence::Start(CResourceHandler &handler, ManagerSlot slot)
{
    const auto info = std::find_if(StartOrder.begin(), StartOrder.end(),
                                   [slot](const SlotInfo &i) { return i.slot == slot; });
    IManagerStep *step = StepFor(slot);
    if (!step)
        return 0; // that manager's subsystem is not part of the program yet
    if (!step->Create(handler))
        return info->createFailedCode;
    if (const int code = step->Init(handler))
        return code;
    Note(handler, info->initLog);
    return 0;
}

int StartupSequence::Init(CResourceHandler &handler, int mode)
{
    handler.SetMode(mode);
    handler.SetUseServerAddrBk(0);
    handler.SetUseServerTransDB(0);
    handler.SetResourceSetId(CResourceHandler::DefaultResourceSetId);

    handler.GetDebugTool().LoadSettings();
    Note(handler, "Starting ResourceHandler Init ...");
    if (m_ui.splash)
        m_ui.splash->Show();
    handler.LoadSettings();
    const QString protectedNote = vexa::platform::Database::ProtectPasswordFile();
    if (!protectedNote.isEmpty())
        handler.Log(CDebugTool::Attention, protectedNote);
    for (const QString &note : vexa::platform::Database::NoPasswordNotes())
        handler.Log(CDebugTool::Note, note);
    const QString folder = vexa::platform::DataFolder::Path();
    for (const QString &line : vexa::platform::PrivateFiles::Tighten(folder))
        handler.Log(CDebugTool::Attention, line);
    if (const QString note = vexa::platform::PrivateFiles::FolderNote(folder); !note.isEmpty())
        handler.Log(CDebugTool::Attention, note);

    for (const SlotInfo &info : StartOrder) {
        if (m_ui.stopRequested && m_ui.stopRequested())
            return Stopped;
        if (info.slot == ManagerSlot::Agents && handler.GetAccessControlStartup() == 1
            && !(m_ui.login && m_ui.login()))
            return LoginCancelled;
        // The splash stays up until the program ends.
        if (const int code = Start(handler, info.slot))
            return m_ui.stopRequested && m_ui.stopRequested() ? Stopped : code;
    }
    return 0; // the splash stays up until the main window shows (HideSplash)
}

void StartupSequence::HideSplash()
{
    if (m_ui.splash)
        m_ui.splash->Hide();
}

void StartupSequence::CleanUp(CResourceHandler &handler)
{
    vexa::platform::SilentProgress silent;
    std::unique_ptr<vexa::platform::IProgress> window
        = m_ui.makeProgress ? m_ui.makeProgress() : nullptr;
    vexa::platform::IProgress &progress = window ? *window : silent;

    progress.SetTitle(QStringLiteral("Clean-up Progress"));
    Note(handler, "Start CleanUp");
    progress.SetRange(0, 20);
    progress.SetStep(1);

    // Every manager is stopped (its threads joined) before any is deleted: a manager stopped later
    // still runs threads that reach the earlier ones through the handler (the scheduler and the
    // auto-response loop submit jobs to the external interface manager, which stops first).
    std::vector<IManagerStep *> stopped;
    for (const CleanUpRow &row : CleanUpOrder) {
        progress.SetText(QString::fromLatin1(row.text));
        if (row.previousDone)
            Note(handler, row.previousDone);
        Advance(progress, row.stepsBefore);
        IManagerStep *step = StepFor(row.slot);
        if (step && step->Exists(handler)) {
            step->Stop(handler);
            if (row.slot == ManagerSlot::AddressBook)
                Note(handler, "Address Book Partial CleanUp Completed");
            stopped.push_back(step);
        }
        if (row.slot == ManagerSlot::Events)
            StopHostMonitor(handler);
        Advance(progress, row.stepsAfter);
    }
    for (IManagerStep *step : stopped)
        step->Destroy(handler);
    progress.SetText(QStringLiteral("Cleaning up completed..."));
    Note(handler, "Address Book CleanUp Completed");
}
