#pragma once

class CResourceHandler;

// A number typed without "+" gets the address book's country code. While that is still the
// shipped "+65" and nobody chose it, a start with a SIM takes the SIM's home country instead
// (from its IMSI), logs it and marks it chosen, so it is never changed again by itself.
// True when the country code was changed.
bool AdoptSimCountryCode(CResourceHandler &handler);
