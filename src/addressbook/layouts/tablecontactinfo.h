#pragma once

#include "addressbook/contactinfo.h"
#include "labeldesign.h"

#include <vector>

// The five ways a layout checks and normalises a contact before it is stored.
enum class ValidationVariant
{
    Full,      // name; drop a trailing ".0" from every text column; lenient mobile clean-up
    Strict,    // name; the mobile may hold only digits and a leading "+"
    FirstName, // name; first name; then as Strict
    Decimal,   // name; the mobile is cut at its first "." and cleaned leniently
    Comma      // name; no comma in the listed text columns; then as Strict
};

// A text column that must not contain a comma, with the message that refuses it.
struct CommaCheck
{
    int column; // 0-based text column
    const char *message;
};

// Everything that tells one table-driven layout from another.
struct LayoutSpec
{
    int label1035 = 0;
    int label1012 = 0;
    int label1029Simple = 0;
    int label1029Full = 0;
    std::vector<CContactInfo::FieldSpec> fields;
    ValidationVariant variant = ValidationVariant::Strict;
    const char *nameMessage = "";
    std::vector<CommaCheck> commaChecks
        = {}; // after the name and mobile checks every Comma layout has
};

// A layout whose fields, label flags and validation all come from a LayoutSpec that outlives it,
// and whose labels are the designs it is given.
class CTableContactInfo : public CContactInfo
{
public:
    explicit CTableContactInfo(const LayoutSpec &definition,
                               vexa::addressbook::labels::LabelSet labels = {});
    int Init() override;
    int Validate(CUser &contact, QString &error) const override;
    void PrintLabel(vexa::platform::IPrintCanvas &canvas, long userID, int labelType,
                    int labelPosition) const override;

private:
    const LayoutSpec &m_spec;
    vexa::addressbook::labels::LabelSet m_labels;
};
