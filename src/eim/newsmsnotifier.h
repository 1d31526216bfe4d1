#pragma once

// One new-SMS notice: a balloon for count messages, the tune when the Sound setting is on, and
// the "New incoming SMS" tray icon when it is not shown yet.
struct NewSMSNotice
{
    int count = 0;
    bool playTune = false;
    bool addNewSMSIcon = false;
};

// How the manager reaches the tray without knowing about windows: the user interface implements
// this. Called from the modems' inbox threads and the agent side: it hands the notice to the
// user-interface thread and returns at once.
class INewSMSNotifier
{
public:
    virtual ~INewSMSNotifier() = default;
    virtual void ShowNewSMS(const NewSMSNotice &notice) = 0;
};
