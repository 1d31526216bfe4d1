#pragma once

#include "modemprofile.h"
#include "wcpdugsmdecoder.h"

// The PDU decoder as the Telton modems need it: a +CLIP: line changes nothing (no hang-up, no
// call record, no caller reply).
class CTeltonDecoder : public CWcPDUGSMDecoder
{
public:
    explicit CTeltonDecoder(const GSMTerminalServices &services)
        : CWcPDUGSMDecoder(services, ModemProfile::Telton().decoder)
    {
    }
};
