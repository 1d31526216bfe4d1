// Delimited files come from anywhere (address-book imports): no bytes may crash the reader, and
// whatever values it reads must come back unchanged through the writer's quoting.
#include "core/delimitedtext.h"

#include <cstdint>
#include <cstdlib>

using namespace vexa::core::delimited;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = DecodeText(bytes);
    const CsvSeparatorChoice found = CsvSeparator(text);
    if ((found.separator != "," && found.separator != ";")
        || (found.undecided && found.separator != ","))
        std::abort();
    for (const QString separator : {",", "\t", ",;.?"}) {
        for (const QString &line : SplitRecords(text, separator)) {
            const QStringList values = SplitRow(line, separator);
            if (values.isEmpty() || SplitRow(JoinRow(values, separator), separator) != values)
                std::abort();
        }
    }
    return 0;
}
