/*
 * Reads an Office Open XML workbook from its bytes into a Workbook. Package opens the zip in
 * memory and hands out parts by name. ReadXlsxWorkbook follows the root relationships to the
 * workbook part, and then that part's relationships to the shared strings, the styles and the
 * worksheets. The shared strings, the list of date styles and the 1904 date offset form a
 * SheetContext, which ReadSheet and PutCell use to turn each <c> element into text or a typed
 * value. Any failure clears the book, so a caller never sees part of a workbook.
 */
#include "xlsxreader.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

namespace vexa::core {

namespace {

// No part of a workbook the spreadsheet can read comes near this; a larger one is refused
// rather than inflated into memory.
constexpr zip_uint64_t kMaxPartSize = 256u * 1024 * 1024;

class Package
{
public:
    explicit Package(const QByteArray &bytes) : m_bytes(bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The last-but-one argument 0 tells libzip not to free the buffer, which m_bytes keeps
        // alive.
        zip_source_t *source = zip_source_buffer_create(m_bytes.constData(),
                                                        zip_uint64_t(m_bytes.size()), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            // When opening fails the archive has not taken over the source, so it is freed here.
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&error);
    }
    ~Package()
    {
        // The archive is only read, so it is discarded rather than closed with a write.
        if (m_zip)
            zip_discard(m_zip);
    }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool IsOpen() const { return m_zip != nullptr; }

    // The part's bytes; found is false when the part is missing or cannot be read.
    QByteArray Read(const QString &name, bool &found) const
    {
        found = false;
        const QByteArray path = name.toUtf8();
        // Part names are matched without regard to case.
        const zip_int64_t index = zip_name_locate(m_zip, path.constData(), ZIP_FL_NOCASE);
        if (index < 0)
            return {};
        zip_stat_t stat;
        zip_stat_init(&stat);
        // A part whose size is unknown or over kMaxPartSize is treated as missing.
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE) || stat.size > kMaxPartSize)
            return {};
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file)
            return {};
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t got = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // A short read also counts as missing, so callers only ever see whole parts.
        if (got != zip_int64_t(stat.size))
            return {};
        found = true;
        return data;
    }

private:
    QByteArray m_bytes; // libzip reads from it for the package's life
    zip_t *m_zip = nullptr;
};

// "xl/worksheets/sheet1.xml" from a relationship target relative to the part's folder.
QString ResolveTarget(const QString &folder, const QString &target)
{
    // Examples: folder "xl" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml";
    // "../docProps/app.xml" from "xl" gives "docProps/app.xml"; "/xl/workbook.xml" just drops its
    // slash. A ".." at the top is ignored.
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    QStringList parts = folder.isEmpty() ? QStringList() : folder.split(QLatin1Char('/'));
    for (const QString &piece : target.split(QLatin1Char('/'))) {
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (!piece.isEmpty() && piece != QLatin1String(".")) {
            parts.append(piece);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString FolderOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // "xl/workbook.xml" gives "xl"; a name without a slash, or the empty root name, gives an empty
    // folder.
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship
{
    QString type; // the last word of the type URI: "worksheet", "sharedStrings", ...
    QString target;
};

// Relationships of a part, by id; targets resolved to package paths.
QHash<QString, Relationship> ReadRelationships(const Package &package, const QString &part)
{
    QHash<QString, Relationship> result;
    const QString folder = FolderOf(part);
    const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    // Part "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; the empty root part gives
    // "_rels/.rels".
    const QString relsName
        = prefix + QLatin1String("_rels/") + part.mid(prefix.size()) + QLatin1String(".rels");
    bool found = false;
    const QByteArray bytes = package.Read(relsName, found);
    QXmlStreamReader xml(bytes);
    // A missing rels part gives no relationships; after an XML error atEnd turns true, and the
    // ones read before it stay in the result.
    while (found && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const auto attributes = xml.attributes();
            const QString type = attributes.value(QLatin1String("Type")).toString();
            const QString target = attributes.value(QLatin1String("Target")).toString();
            // A repeated Id keeps the later entry.
            result.insert(
                attributes.value(QLatin1String("Id")).toString(),
                {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), ResolveTarget(folder, target)});
        }
    }
    return result;
}

QStringList ReadSharedStrings(const Package &package, const QString &part)
{
    QStringList strings;
    bool found = false;
    const QByteArray bytes = package.Read(part, found);
    if (!found)
        return strings;
    QXmlStreamReader xml(bytes);
    QString current;
    int phonetic = 0; // text inside <rPh> is a reading aid, not cell text
    // On an XML error the strings gathered so far are returned.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // Rich-text runs each hold their own <t>, and they are joined in order into one
            // string.
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            // Each <si> adds exactly one entry, so a cell's shared-string index is its position in
            // this list.
            if (xml.name() == QLatin1String("si"))
                strings.append(current);
            else if (xml.name() == QLatin1String("rPh") && phonetic > 0)
                --phonetic;
        }
    }
    return strings;
}

// A number format shows a date or time when, outside quoted text, escapes and [..] sections, it
// holds a day, month, year, hour or second code.
bool IsDateFormatCode(const QString &code)
{
    // Examples: "yyyy-mm-dd" and "h:mm" count as dates; "0.00", "[Red]0" and 0 "days" do not,
    // because text inside brackets and quotes is skipped.
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // A backslash, underscore or star takes the next character with it, so in 0\d the d is
            // not a day code.
            ++i;
        } else if (QStringLiteral("dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

bool IsBuiltInDateFormat(int id)
{
    // Ids in these ranges count as dates; any other id without its own format code does not.
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// For every cell style index: does it show a date.
QList<bool> ReadDateStyles(const Package &package, const QString &part)
{
    QList<bool> dateStyles;
    bool found = false;
    const QByteArray bytes = package.Read(part, found);
    if (!found)
        return dateStyles;
    // Custom formats are gathered as they appear, so an xf only sees a numFmt that comes before
    // it.
    QHash<int, bool> customFormats;
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attributes = xml.attributes();
            if (xml.name() == QLatin1String("numFmt")) {
                customFormats.insert(
                    attributes.value(QLatin1String("numFmtId")).toInt(),
                    IsDateFormatCode(attributes.value(QLatin1String("formatCode")).toString()));
            } else if (xml.name() == QLatin1String("cellXfs")) {
                // Only the xf entries inside cellXfs are counted; those of cellStyleXfs would
                // shift the indexes that cells name in their s attribute.
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = attributes.value(QLatin1String("numFmtId")).toInt();
                // A missing numFmtId reads as 0, which counts as a date only if a custom format
                // with that id says so.
                dateStyles.append(customFormats.contains(id) ? customFormats.value(id)
                                                             : IsBuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return dateStyles;
}

// "BC12" to zero-based row 11, column 54. False when it is not a cell reference.
bool ParseCellReference(QStringView reference, qint64 &row, qint64 &column)
{
    qsizetype i = 0;
    qint64 letters = 0;
    // Letters are read in base 26 with A as 1: "BC12" gives 2*26+3 = 55, so column 54 and row 11.
    for (; i < reference.size() && reference[i].isLetter(); ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        // Only A to Z pass, in either case; the million limit stops the value from overflowing on
        // long runs of letters.
        if (c < u'A' || c > u'Z' || letters > 1'000'000)
            return false;
        letters = letters * 26 + (c - u'A' + 1);
    }
    bool ok = false;
    // The rest must be a whole number from 1 up: "A0", "12" and "A1x" are refused.
    const qint64 number = reference.sliced(i).toLongLong(&ok);
    if (letters == 0 || !ok || number < 1)
        return false;
    row = number - 1;
    column = letters - 1;
    return true;
}

struct SheetContext
{
    // These references point at lists owned by ReadXlsxWorkbook, which outlives every use of the
    // context.
    const QStringList &sharedStrings;
    const QList<bool> &dateStyles;
    double dateOffset; // 1462 days for workbooks counted from 1904
};

struct CellData
{
    QString type;
    QString value;      // <v>
    QString inlineText; // <is><t>
    // The s attribute, 0 when absent; it indexes the date-style list.
    int style = 0;
};

void PutCell(WorkbookSheet &sheet, qint64 row, qint64 column, const CellData &cell,
             const SheetContext &context)
{
    const QString &type = cell.type;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = cell.value.trimmed().toInt(&ok);
        // An index outside the shared strings places nothing.
        if (ok && index >= 0 && index < context.sharedStrings.size())
            PutWorkbookCell(sheet, row, column, context.sharedStrings[index]);
    } else if (type == QLatin1String("inlineStr")) {
        PutWorkbookCell(sheet, row, column, cell.inlineText);
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        // Formula strings and error values keep their text as written.
        PutWorkbookCell(sheet, row, column, cell.value);
    } else if (type == QLatin1String("b")) {
        // Only "1" is true; any other text, the empty text included, is false.
        const double truth = cell.value.trimmed() == QLatin1String("1") ? 1 : 0;
        PutWorkbookValue(sheet, row, column, {WorkbookValue::Boolean, truth});
    } else if (type == QLatin1String("d")) {
        const QDateTime when = QDateTime::fromString(cell.value.trimmed(), Qt::ISODate);
        // Valid ISO date text is rewritten in the spreadsheet's form; other text is kept as it is.
        PutWorkbookCell(sheet, row, column,
                        when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                       : cell.value);
    } else {
        bool ok = false;
        const double number = cell.value.trimmed().toDouble(&ok);
        // A cell with no <v> fails this parse and puts empty text, which PutWorkbookCell leaves
        // out.
        if (!ok) {
            PutWorkbookCell(sheet, row, column, cell.value);
        } else if (cell.style >= 0 && cell.style < context.dateStyles.size()
                   && context.dateStyles[cell.style]) {
            // With a date style the serial is shifted onto the count WorkbookDateText uses: 45000
            // in a 1904 workbook becomes 46462.
            PutWorkbookValue(sheet, row, column,
                             {WorkbookValue::Date, number + context.dateOffset});
        } else {
            PutWorkbookValue(sheet, row, column, {WorkbookValue::Number, number});
        }
    }
}

bool ReadSheet(const QByteArray &bytes, const SheetContext &context, WorkbookSheet &sheet)
{
    QXmlStreamReader xml(bytes);
    qint64 row = -1;
    qint64 column = -1;
    CellData cell;
    bool inCell = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attributes = xml.attributes();
            if (xml.name() == QLatin1String("row")) {
                bool ok = false;
                const qint64 number = attributes.value(QLatin1String("r")).toLongLong(&ok);
                // A row without a usable r follows the previous row, and each row starts its
                // column count again.
                row = ok && number >= 1 ? number - 1 : row + 1;
                column = -1;
            } else if (xml.name() == QLatin1String("c")) {
                inCell = true;
                qint64 cellRow = row;
                // A cell without an r takes the next column: two such cells in row r="3" land at
                // zero-based (2,0) and (2,1). A cell's own r also moves the current row.
                qint64 cellColumn = column + 1;
                if (ParseCellReference(attributes.value(QLatin1String("r")), cellRow, cellColumn))
                    row = cellRow;
                column = cellColumn;
                cell = CellData{attributes.value(QLatin1String("t")).toString(), QString(),
                                QString(), attributes.value(QLatin1String("s")).toInt()};
            } else if (inCell && xml.name() == QLatin1String("v")) {
                cell.value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (inCell && xml.name() == QLatin1String("t")) {
                cell.inlineText += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (inCell && xml.name() == QLatin1String("rPh")) {
                // Phonetic runs are skipped so their <t> text does not join the inline text.
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c") && inCell) {
            inCell = false;
            // The cell is placed only at its end tag, once its value and its inline text are both
            // read. A negative position, from a cell before any row, is dropped by the put
            // functions.
            PutCell(sheet, row, column, cell, context);
        }
    }
    // On an XML error the caller discards the partly filled sheet.
    return !xml.hasError();
}

} // namespace

bool ReadXlsxWorkbook(const QByteArray &bytes, Workbook &book, QString &error, int readRows)
{
    book.sheets.clear();
    const Package package(bytes);
    if (!package.IsOpen()) {
        error = QStringLiteral("The file is not an Excel workbook\n");
        return false;
    }
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // The root relationships point at the workbook part; without one, the common path set above is
    // kept.
    for (const Relationship &relationship : ReadRelationships(package, QString()))
        if (relationship.type == QLatin1String("officeDocument"))
            workbookPart = relationship.target;
    bool found = false;
    const QByteArray workbookXml = package.Read(workbookPart, found);
    if (!found) {
        error = QStringLiteral("The file is not an Excel workbook\n");
        return false;
    }
    const QHash<QString, Relationship> relationships = ReadRelationships(package, workbookPart);
    QString sharedStringsPart, stylesPart;
    for (const Relationship &relationship : relationships) {
        if (relationship.type == QLatin1String("sharedStrings"))
            sharedStringsPart = relationship.target;
        else if (relationship.type == QLatin1String("styles"))
            stylesPart = relationship.target;
    }
    // A missing shared strings or styles part gives an empty list: shared-string cells then place
    // nothing, and no number reads as a date.
    const QStringList sharedStrings = ReadSharedStrings(package, sharedStringsPart);
    const QList<bool> dateStyles = ReadDateStyles(package, stylesPart);

    double dateOffset = 0;
    QList<QPair<QString, QString>> sheetParts; // name, part
    QXmlStreamReader xml(workbookXml);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto date1904 = attributes.value(QLatin1String("date1904"));
            if (date1904 == QLatin1String("1") || date1904 == QLatin1String("true"))
                dateOffset = 1462;
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The sheet's relationship id is the id attribute that carries a namespace; an id
            // without a namespace is ignored.
            for (const QXmlStreamAttribute &attribute : attributes)
                if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            const auto relationship = relationships.find(id);
            // Only worksheet relationships are read; sheets of other kinds are left out of the
            // book.
            if (relationship != relationships.end()
                && relationship->type == QLatin1String("worksheet"))
                sheetParts.append(
                    {attributes.value(QLatin1String("name")).toString(), relationship->target});
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("The workbook is damaged: ") + xml.errorString() + QLatin1Char('\n');
        return false;
    }
    const SheetContext context{sharedStrings, dateStyles, dateOffset};
    for (const auto &[name, part] : sheetParts) {
        WorkbookSheet sheet;
        sheet.name = name;
        // readRows sets where the read part ends for each sheet, and so which cells go to outside.
        sheet.readRows = readRows;
        const QByteArray sheetXml = package.Read(part, found);
        if (!found || !ReadSheet(sheetXml, context, sheet)) {
            error = QStringLiteral("The workbook is damaged: sheet %1\n").arg(name);
            // Clearing the sheets already read keeps a failed read from leaving part of a
            // workbook.
            book.sheets.clear();
            return false;
        }
        book.sheets.append(sheet);
    }
    return true;
}

bool ReadXlsxFile(const QString &path, Workbook &book, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open workbook %1\n").arg(path);
        return false;
    }
    // The whole file is read into memory, and Package works on those bytes.
    return ReadXlsxWorkbook(file.readAll(), book, error);
}

} // namespace vexa::core
