/*
 * Runs the poppler command-line tools pdftotext and pdffonts as child processes and turns their
 * standard output into words with page boxes and a list of font names. Run is the step both share:
 * it yields the program's standard output, or an empty array and an error message. ReadPdfText
 * streams the XHTML that pdftotext writes, tying each word to the page element it follows, and
 * Find then searches the collected words in document order.
 */
#include "pdftext.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace vexa::test {

namespace {

QByteArray Run(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(program, arguments);
    // A run that takes over a minute, crashes or exits with a non-zero code counts as failed, and
    // the text the program wrote to standard error is added to the message.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + process.errorString() + ' '
                 + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

const PdfWord *PdfText::Find(const QString &text, int page) const
{
    // The words are searched in the order they were read, so the earliest page wins; any negative
    // page matches every page.
    for (const PdfWord &word : words)
        if (word.text == text && (page < 0 || word.page == page))
            return &word;
    return nullptr;
}

PdfText ReadPdfText(const QString &pdfPath)
{
    PdfText result;
    const QByteArray html
        = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")},
              &result.error);
    // When the program fails, ok stays false and pages and words stay empty.
    if (!result.error.isEmpty())
        return result;
    // The output is XHTML: <page width height> holding <word xMin yMin xMax yMax>text</word>.
    QXmlStreamReader xml(html);
    const auto number = [&xml](const char *name) {
        return xml.attributes().value(QLatin1String(name)).toDouble();
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            result.pages.emplace_back(number("width"), number("height"));
        } else if (xml.name() == QLatin1String("word")) {
            PdfWord word;
            // A word belongs to the last page element opened before it, counted from 0.
            word.page = int(result.pages.size()) - 1;
            word.box = QRectF(QPointF(number("xMin"), number("yMin")),
                              QPointF(number("xMax"), number("yMax")));
            // readElementText reads up to the word's end element, so the loop goes on after it.
            word.text = xml.readElementText();
            result.words.push_back(word);
        }
    }
    // On a parse error the words read so far are kept, but ok stays false.
    if (xml.hasError()) {
        result.error = xml.errorString();
        return result;
    }
    result.ok = true;
    return result;
}

QStringList PdfFontNames(const QString &pdfPath)
{
    QString error;
    // Here the error is not passed on: a failed run gives empty output and so an empty list, and
    // skipping empty parts keeps a trailing newline from adding an entry.
    const QStringList lines = QString::fromUtf8(Run(QStringLiteral("pdffonts"), {pdfPath}, &error))
                                  .split('\n', Qt::SkipEmptyParts);
    QStringList names;
    // Two heading lines, then one font a line, its name first.
    for (int i = 2; i < lines.size(); ++i)
        names << lines[i].section(' ', 0, 0);
    return names;
}

} // namespace vexa::test
