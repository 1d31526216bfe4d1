// Workbooks come from anywhere (imports, auto-response actions): no file may crash the reader,
// make it read outside its buffers or give cells outside A1:IV65536.
//
// The input is taken twice: as a whole file, so the zip layer is reached, and as the XML parts of
// a workbook separated by form feeds (workbook, its relationships, shared strings, styles, one
// sheet), packed into a zip here, so the XML readers are reached directly.
#include "core/xlsxreader.h"

#include <cstdint>
#include <cstdlib>
#include <zip.h>

namespace {

QByteArray PackParts(const QList<QByteArray> &parts)
{
    static const char *const names[]
        = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml",
           "xl/worksheets/sheet1.xml"};
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *memory = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(memory);
    zip_t *archive = zip_open_from_source(memory, ZIP_TRUNCATE, &error);
    for (qsizetype i = 0; i < parts.size() && i < 5; ++i) {
        zip_source_t *part
            = zip_source_buffer(archive, parts[i].constData(), zip_uint64_t(parts[i].size()), 0);
        const zip_int64_t index = zip_file_add(archive, names[i], part, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    QByteArray packed;
    if (zip_source_open(memory) == 0) {
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_source_read(memory, buffer, sizeof buffer)) > 0)
            packed.append(buffer, qsizetype(got));
        zip_source_close(memory);
    }
    zip_source_free(memory);
    zip_error_fini(&error);
    return packed;
}

void Check(const QByteArray &file)
{
    vexa::core::Workbook book;
    QString error;
    vexa::core::ReadXlsxWorkbook(file, book, error);
    for (const vexa::core::WorkbookSheet &sheet : book.sheets) {
        if (sheet.rows.size() > vexa::core::kWorkbookRows)
            std::abort();
        for (const QStringList &cells : sheet.rows)
            if (cells.size() > vexa::core::kWorkbookColumns)
                std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Check(input);
    Check(PackParts(input.split('\f')));
    return 0;
}
