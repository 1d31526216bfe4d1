#pragma once

#include "platform/httpclient.h"

#include <QString>

// Fetches one web page as text. The page is emptied before each fetch, so a fetch that fails
// never leaves the page of the one before; at most MaxPageBytes of an answer are read, and the
// bytes are decoded once, by the charset the answer declares (Latin-1 when it declares none).
class CWebPageReader
{
public:
    static constexpr qsizetype MaxPageBytes = 2 * 1024 * 1024;

    // The program's client: 30 s for a whole page, the system's proxy settings.
    static vexa::platform::HttpClient::Options DefaultOptions();
    explicit CWebPageReader(vexa::platform::HttpClient::Options options = DefaultOptions());
    virtual ~CWebPageReader() = default;

    // One fetch's outcome: the page's text, or why none came.
    struct Download
    {
        bool fetched = false;
        QString page;
        QString error;
    };

    // The address as encoded text: it goes on the request line as it stands.
    void SetURL(const QString &url) { m_url = url; }
    // 1 when a page came (an answer of status 2xx), 0 when none did; then GetLastError says why.
    int Fetch() { return Take(Get(m_url)); }
    // The fetch alone, for another thread than the reader's user: it changes nothing of the
    // reader. A cancel ends it at once, with no page.
    Download Get(const QString &url,
                 const vexa::platform::HttpCancel *cancel = nullptr) const;
    // Makes a fetch's outcome the reader's page (emptied when none came); as Fetch gives.
    int Take(const Download &download);
    const QString &GetPage() const { return m_page; }
    QString GetLastError() const { return m_lastError; }

    // The answer's bytes as text, by the charset parameter of its Content-Type.
    static QString DecodePage(const QByteArray &bytes, const QByteArray &contentType);

protected:
    QString m_page;

private:
    vexa::platform::HttpClient m_client;
    QString m_url;
    QString m_lastError;
};
