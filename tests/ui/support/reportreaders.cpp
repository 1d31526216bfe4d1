/*
 * Reads generated reports back through Python parsers, html5lib for HTML and openpyxl for
 * workbooks, run by RunDebianPythonJson. Each script gets the path (and the sheet name) as its
 * arguments and prints one JSON object. Its arrays are then copied into an HtmlReport or a
 * Workbook. A key missing from the object reads as an empty string or an empty list, as a Qt JSON
 * lookup gives.
 */
#include "reportreaders.h"

#include "core/debianpython.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace vexa::test {

HtmlReport ReadHtml(const QString &path)
{
    // Text is gathered recursively with each element's tail, and a br becomes "\n". A paragraph's
    // entry joins its text with its font element's size and colour, adding "|u" when an underline
    // lies inside. The header style comes from the first tr and the data style from the second
    // only, each as width, font colour and "bold" or "plain".
    const QJsonObject json = vexa::test::RunDebianPythonJson(R"(
import json, sys, html5lib
with open(sys.argv[1], "rb") as f:
    doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
body = doc.find(".//body")
def text(e):
    parts = [e.text or ""]
    for c in e:
        parts.append("\n" if c.tag == "br" else text(c))
        parts.append(c.tail or "")
    return "".join(parts)
def style(td):
    font = td.find(".//font")
    return "%s %s %s" % (td.get("width"), font.get("color"), "bold" if td.find("b") is not None else "plain")
rows = doc.findall(".//tr")
paras = []
for p in body.findall("p"):
    font = p.find("font")
    paras.append("%s|%s|%s%s" % (text(p), font.get("size"), font.get("color"), "|u" if p.find(".//u") is not None else ""))
print(json.dumps({
    "title": doc.find(".//title").text, "background": body.get("bgcolor"), "text": body.get("text"),
    "paragraphs": paras,
    "rows": [[text(td) for td in tr.findall("td")] for tr in rows],
    "header": [style(td) for td in rows[0].findall("td")] if rows else [],
    "data": [style(td) for td in rows[1].findall("td")] if len(rows) > 1 else [],
}))
)",
                                                             {path});
    HtmlReport report;
    // Title, background and text colour are strings as written in the document, or empty when
    // absent.
    report.title = json["title"].toString();
    report.background = json["background"].toString();
    report.textColor = json["text"].toString();
    for (const auto &p : json["paragraphs"].toArray())
        report.paragraphs << p.toString();
    // Rows follow the order of every tr found at any depth, so a table nested in another adds its
    // rows to the same list.
    for (const auto &row : json["rows"].toArray()) {
        QStringList cells;
        for (const auto &cell : row.toArray())
            cells << cell.toString();
        report.rows.push_back(cells);
    }
    for (const auto &s : json["header"].toArray())
        report.headerStyle << s.toString();
    for (const auto &s : json["data"].toArray())
        report.dataStyle << s.toString();
    return report;
}

Workbook ReadWorkbook(const QString &path, const QString &sheet)
{
    // Each cell becomes a string, an empty cell becomes "", and trailing cells that are empty or
    // only blanks are dropped, so a blank row becomes an empty list.
    const QJsonObject json = vexa::test::RunDebianPythonJson(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
rows = []
for row in book[sys.argv[2]].iter_rows(values_only=True):
    # A carriage return is stored escaped, as Office Open XML has it; Excel reads it back as
    # one, this openpyxl does not.
    cells = ["" if v is None else str(v).replace("_x000D_", "\r") for v in row]
    while cells and cells[-1].strip() == "":
        cells.pop()
    rows.append(cells)
print(json.dumps({"sheets": book.sheetnames, "rows": rows}))
)",
                                                             {path, sheet});
    Workbook book;
    // Sheet names keep the workbook's own order.
    for (const auto &name : json["sheets"].toArray())
        book.sheets << name.toString();
    for (const auto &row : json["rows"].toArray()) {
        QStringList cells;
        for (const auto &cell : row.toArray())
            cells << cell.toString();
        book.rows.push_back(cells);
    }
    return book;
}

} // namespace vexa::test
