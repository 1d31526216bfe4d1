/*
 * Holds the accounts desk's rules, which read no window and no engine: date text in a fixed
 * English format, whether a search covers two days or more, balances by time slot, strict parsing
 * of amounts, checking a record form into items or an error message, and checking a tax rate.
 */
#include "accountsrules.h"

#include "platform/leadingint.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace vexa::ui::accounts {

QString DateText(const QDateTime &when)
{
    // A fixed US English locale keeps month names the same whatever the system locale is.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(when, QStringLiteral("MMMM dd, yyyy HH:mm:ss"));
}

bool SearchCoversTwoDaysOrMore(int period, const QDateTime &from, const QDateTime &to)
{
    // Period 1 always counts as two days or more, period 2 is measured, and any other period never
    // counts.
    if (period == 1)
        return true;
    if (period != 2)
        return false;
    // From 1 March 10:00 to 3 March 09:00 gives 2 days minus one hour, about 1.958, so the answer
    // is false.
    const double days = from.date().daysTo(to.date()) + from.time().msecsTo(to.time()) / 86400000.0;
    return days >= 2.0;
}

Balances SumBySlot(const std::vector<CAccountsItem> &records,
                   const std::vector<CAccountTimingItem> &slots)
{
    Balances balances;
    for (const CAccountsItem &record : records) {
        const QTime time = record.DateTime.time();
        // The first slot whose Holds accepts the record's time is used. A record with no matching
        // slot adds only to the total.
        const auto slot = std::find_if(slots.begin(), slots.end(),
                                       [&](const auto &s) { return s.Holds(time); });
        for (const CAccountsSubItem &item : record.items) {
            balances.total += item.AmountPaid;
            if (slot == slots.end())
                continue;
            if (slot->TimeSlotID == CAccountTimingItem::Morning)
                balances.morning += item.AmountPaid;
            else if (slot->TimeSlotID == CAccountTimingItem::Afternoon)
                balances.afternoon += item.AmountPaid;
            else
                balances.night += item.AmountPaid;
        }
    }
    return balances;
}

std::optional<double> ReadAmount(const QString &text)
{
    // Accepts an optional sign followed by digits with an optional point and fraction, or by a
    // point and digits, such as "12", "+3." or ".5". It rejects "1e3", "1,000" and empty text.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The C locale keeps "." as the decimal point whatever the user's locale; the text is trimmed
    // because the pattern allows surrounding spaces.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

RecordForm CheckRecordForm(const QString &referenceNum, bool paymentTypeChosen,
                           const std::vector<ItemLine> &lines,
                           const std::map<qint32, QString> &accountTypes)
{
    RecordForm form;
    if (referenceNum.isEmpty()) {
        form.error = QStringLiteral("Please enter a valid reference number!");
        return form;
    }
    if (!paymentTypeChosen) {
        form.error = QStringLiteral("Please select a valid Payment Type!");
        return form;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const ItemLine &line = lines[i];
        // A line with no type name and no type ID, or with an empty description or amount, is
        // skipped silently rather than reported.
        const bool typed = !line.typeName.isEmpty() || line.typeID;
        if (!typed || line.description.isEmpty() || line.amount.isEmpty())
            continue;
        const std::optional<double> amount = ReadAmount(line.amount);
        if (!amount) {
            form.error = QStringLiteral("The amount \"%1\" of item line %2 is not a number!")
                             .arg(line.amount)
                             .arg(i + 1);
            // On a bad amount the items gathered so far are dropped, so the caller gets only the
            // error.
            form.items.clear();
            return form;
        }
        CAccountsSubItem item;
        item.Description = line.description;
        item.AmountPaid = *amount;
        if (line.typeID) {
            item.Type = *line.typeID;
        } else {
            // The first name in ascending ID order that matches without regard to case gives the
            // type. With no match, Type stays as CAccountsSubItem sets it.
            for (const auto &[id, name] : accountTypes)
                if (name.compare(line.typeName, Qt::CaseInsensitive) == 0) {
                    item.Type = id;
                    break;
                }
        }
        form.items.push_back(item);
    }
    // When every line was skipped, the form holds no items and this error.
    if (form.items.empty())
        form.error = QStringLiteral("Please enter at least one accounts item!");
    return form;
}

QString TaxRateError(const QString &label, const QString &text)
{
    // The rate is the text's leading integer as the platform helper reads it; 0 to 100 inclusive
    // passes with no message.
    const long rate = vexa::platform::LeadingInt(text);
    if (rate >= 0 && rate <= 100)
        return {};
    return QStringLiteral("%1 must be a whole number from 0 to 100!").arg(label.trimmed());
}

} // namespace vexa::ui::accounts
