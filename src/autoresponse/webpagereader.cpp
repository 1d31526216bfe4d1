/*
 * Fetches a page through the platform HTTP client and turns its bytes into text. Get does the
 * network work without changing the reader. Take stores its outcome in m_page and m_lastError, and
 * Fetch chains the two. DecodePage picks the codec from the Content-Type charset.
 */
#include "webpagereader.h"

#include <QCoreApplication>
#include <QStringDecoder>

vexa::platform::HttpClient::Options CWebPageReader::DefaultOptions()
{
    return {QCoreApplication::applicationName(), std::chrono::seconds(30), true};
}

CWebPageReader::CWebPageReader(vexa::platform::HttpClient::Options options)
    : m_client(std::move(options))
{
}

QString CWebPageReader::DecodePage(const QByteArray &bytes, const QByteArray &contentType)
{
    QByteArray charset;
    // Every parameter is checked, so the last charset wins; "text/html; charset=\"UTF-8\"" gives
    // UTF-8 with its quotes stripped.
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset=")) {
            charset = trimmed.mid(8).trimmed();
            if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
                charset = charset.mid(1, charset.size() - 2);
        }
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    // A missing or unknown charset falls back to Latin-1, which maps every byte to one character.
    return QString::fromLatin1(bytes);
}

CWebPageReader::Download CWebPageReader::Get(const QString &url,
                                             const vexa::platform::HttpCancel *cancel) const
{
    // The address is sent as built; only bytes that may not stand in an address (blanks,
    // controls, letters outside ASCII) are percent-encoded.
    QByteArray address;
    // Works on UTF-8 bytes: "é" becomes "%C3%A9" and a blank "%20", while "%" passes unchanged, so
    // an already encoded address is not encoded twice.
    for (const char c : url.toUtf8()) {
        if (uchar(c) > 0x20 && uchar(c) < 0x7f)
            address += c;
        else
            address += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
    }
    const vexa::platform::HttpResult answer = m_client.Get(address, MaxPageBytes, cancel);
    if (!answer.answered)
        return {false, {}, answer.errorText};
    // A server answer outside 2xx counts as no page, and its body is dropped.
    if (answer.status < 200 || answer.status > 299)
        return {false, {}, QStringLiteral("the answer had status %1").arg(answer.status)};
    return {true, DecodePage(answer.body, answer.contentType), {}};
}

int CWebPageReader::Take(const Download &download)
{
    m_page = download.page;
    // The error is empty on success, so a good fetch clears the previous error.
    m_lastError = download.error;
    return download.fetched ? 1 : 0;
}
