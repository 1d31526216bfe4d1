#pragma once

#include "gsmterminalservices.h"
#include "wcpdugsmdecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <vector>

// What sets one modem family apart, as data: its opening dialogue, its pauses and waits, its
// periodic chores, how it writes a part, where it personalises, what its transaction rows carry
// and when it shows the tray notice. Every family runs the one send loop and the one decoder of
// the PDU-mode driver with its profile; tests shorten any profile.
struct ModemProfile
{
    // One command of the opening dialogue (ending in CR) and the pause after it; the fallback is
    // written instead when the modem refuses the command.
    struct Step
    {
        QByteArray command;
        std::chrono::milliseconds pause{0};
        QByteArray fallback{};
        bool operator==(const Step &) const = default;
    };

    // How one part reaches the modem.
    enum class PartWriting
    {
        Whole,          // the command line and the PDU in one write
        HeadPauseBody,  // the command line, the part pause, then the PDU and Ctrl-Z
        TextAfterPrompt // text mode: the command line naming the number, the "> " prompt within
                        // the part pause, then the text and Ctrl-Z; no prompt, nothing sent
    };
    // Where the message tags are filled.
    enum class Personalising
    {
        BeforeSplitting, // the whole text, before it is cut into parts
        EachPart         // every part as it is built; the rows carry the text as queued
    };
    // When a pass of the inbox that handed on messages shows the tray notice.
    enum class Notice
    {
        Always,
        WhenShowIncomingAlertIs1
    };

    QString family;
    std::vector<Step> opening;
    QByteArray stopRouting = "AT+CNMI=0,0,0,0,0\r"; // written on closing
    // Where the modem stores new messages (its indication step was taken without the fallback),
    // the listing of the received messages already read, written right after that step: a
    // message read but not recorded when the program stopped.
    QByteArray listRead;
    GSMTerminalTimings timings; // pauses, reply time-out, periods, waits
    int readSize = 5000;        // bytes taken from the port in one read
    // The periodic chores of the inbox thread, every n-th cycle; 0 never.
    int reopenEvery = 501;  // with AutoReopenCOM: close and reopen the port
    int deleteEvery = 1001; // with AutoDelete: delete the read messages
    int signalEvery = 101;  // with CheckSignal: the signal query
    PartWriting writing = PartWriting::Whole;
    std::chrono::milliseconds partPause{0}; // between a part's two writes
    Personalising personalising = Personalising::BeforeSplitting;
    bool splits = true;       // long texts are cut into parts; else one message, any length
    bool remarksTags = false; // each part's tags 10 to 14 are the contact's Remarks 1 to 5
    Notice notice = Notice::Always;
    DecoderVariant decoder;
    // Text mode: the character sets (AT+CSCS) asked for once "AT" is answered, the first the
    // modem takes is used; every text is written in it. Empty: the modem's own is left.
    QList<QByteArray> characterSets;
    // The operator query of the families that have one (empty: none), with its pauses.
    QByteArray operatorQuery;
    std::chrono::milliseconds beforeOperatorQuery{0};
    std::chrono::milliseconds afterOperatorQuery{0};

    // The reference PDU-mode family ("WAVECOM MODEM", "USB MODEM Inc."), its pauses as given.
    static ModemProfile WcPdu(const GSMTerminalTimings &timings = {});
    // A modem of any other maker that takes PDU mode: the reference family's standard commands,
    // nothing maker-specific.
    static ModemProfile Standard(const GSMTerminalTimings &timings = {});
    // "iWOW", "WAVECOM WIRELESS CPU" and "Sierra Wireless" in PDU mode.
    static ModemProfile IWow3800();
    // "Undefined" in PDU mode.
    static ModemProfile Telton();
    // Every model in text mode; plusPrefix for the models whose senders lack their "+".
    static ModemProfile TextMode(bool plusPrefix);

    // Every pause, time-out and period of the profile divided by divisor, so tests run the
    // family's dialogue in proportion but quicker.
    void Shorten(int divisor);
};
