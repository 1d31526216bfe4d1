#pragma once

#include "modemprofile.h"
#include "wcpdugsmdecoder.h"

// The PDU decoder as the iWOW modems need it: for the model "iWOW" (named at Init, case ignored)
// a +CMT: PDU follows an empty line, and every decoded PDU logs its type and its sender's digits.
class CIWow3800GSMDecoder : public CWcPDUGSMDecoder
{
public:
    explicit CIWow3800GSMDecoder(const GSMTerminalServices &services)
        : CWcPDUGSMDecoder(services, ModemProfile::IWow3800().decoder)
    {
    }
};
