#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace vexa::testing {

// A throw-away, self-signed server certificate and its key, made at test time with the openssl
// command (Debian's openssl package). `subjectAltName` is what it is valid for, such as
// "IP:127.0.0.1" or "DNS:elsewhere.invalid". Null certificate, with the reason in `error`, when
// it could not be made.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    static TestCertificate Make(const QString &folder, const QString &subjectAltName,
                                QString *error = nullptr);
};

} // namespace vexa::testing
