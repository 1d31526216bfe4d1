#pragma once

#include <QString>

// The one rule by which a phone number gains or loses the address book's country code
// (DefaultAreaCode, "+46"). Numbers are read as the people of that country write them, with
// libphonenumber: a trunk prefix ("070...") or the international prefix ("0046...") is not kept
// after the code. What the library cannot read for that country keeps the plain rule: the code
// put in front of the text, or taken off where it leads it.
namespace vexa::addressbook {

// A number without "+" in its international form ("+46701234567"). A number the library reads is
// written so even when it holds the number invalid; otherwise the code is put in front of the
// text as it stands. A number beginning with "+" is returned unchanged.
QString InternationalNumber(const QString &number, const QString &areaCode);

// A number beginning with "+" as the library writes it internationally, whether or not it holds
// the number valid: what stands between the digits goes, and so does a trunk prefix written after
// the country code ("+44 (0)7700 900123" -> "+447700900123"). What the library cannot read, and a
// number without "+", is returned unchanged.
QString InternationalForm(const QString &number);

// Whether the library reads the text (no "+"), dialled in the code's country, as a number that can
// exist: of a length its country's numbers have. A short code ("1234") is none, and neither is a
// number that only reaches a subscriber from within its own area.
bool IsPossibleDialledNumber(const QString &number, const QString &areaCode);

// The text without what people write between a number's digits: blanks (also the non-breaking
// and thin ones), hyphens and the other dashes, the minus sign, dots, slashes ("0151/23456789")
// and brackets.
QString WithoutSeparators(const QString &number);

// A recipient number typed to send to, in the one form the send, the subscription check and the
// contact lookup take: WithoutSeparators; a number beginning with "+" in its international form;
// and with `includeAreaCode`, a number of digits that IsPossibleDialledNumber holds in its
// international form. Anything else (a short code, text with letters) keeps its characters.
// Separators that join two numbers ("0703334455/56": a valid number before the slash, and the
// joined digits no valid number) leave the text as typed, less the blanks around it, so the send
// refuses it as no number rather than sending to one nobody typed.
QString TypedNumber(const QString &typed, const QString &areaCode, bool includeAreaCode);

// Whether the library holds the text a valid number of the code's country written the national
// way (no "+"). "(212) 555-0100" is one in the United States; "(65) 91234567" is none there.
bool IsValidNationalNumber(const QString &number, const QString &areaCode);

// The number as that country writes it at home, digits only ("+46701234567" -> "0701234567").
// A number of another country, or one that is the code alone, is no national number: the result
// is empty and `foreign` says which. A number without "+" is returned unchanged.
QString NationalNumber(const QString &number, const QString &areaCode, bool *foreign = nullptr);

// A number written the national way without its trunk prefix ("0701234567" -> "701234567"), the
// digits a number keeps behind the country code in every form, so the last digits of a stored
// mobile match it whichever way it was written. Anything the library cannot read, and a number
// beginning with "+", is returned unchanged.
QString SubscriberNumber(const QString &number, const QString &areaCode);

} // namespace vexa::addressbook
