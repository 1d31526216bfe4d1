/*
 * Runs the openssl command to write a self-signed EC key and certificate as two PEM files in the
 * given folder, then loads them as a Qt key and certificate. If any step fails, the result has
 * null parts, and the reason goes into error when the caller passed one.
 */
#include "testcertificate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

namespace vexa::testing {

TestCertificate TestCertificate::Make(const QString &folder, const QString &subjectAltName,
                                      QString *error)
{
    // A fresh UUID stem keeps calls that share a folder from overwriting each other's files; the
    // files are not removed afterwards.
    const QString stem = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString keyFile = stem + "-key.pem";
    const QString certificateFile = stem + "-certificate.pem";
    QProcess openssl;
    // -nodes leaves the key unencrypted, so QSslKey can load it without a passphrase.
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=Vexa test gateway", "-addext",
                              "subjectAltName=" + subjectAltName, "-keyout", keyFile, "-out",
                              certificateFile});
    TestCertificate made;
    // Waits at most 60 seconds; a timeout, a crash or a nonzero exit code all count as failure.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        if (error)
            *error = "openssl could not make a certificate: " + openssl.errorString() + " "
                     + QString::fromLocal8Bit(openssl.readAllStandardError());
        return made;
    }
    QFile key(keyFile);
    QFile certificate(certificateFile);
    if (!key.open(QIODevice::ReadOnly) || !certificate.open(QIODevice::ReadOnly)) {
        if (error)
            *error = "the certificate files cannot be read";
        return made;
    }
    // Loaded as an EC key to match the key type asked of openssl; a file Qt cannot parse gives a
    // null key, checked below.
    made.key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    made.certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
    if ((made.key.isNull() || made.certificate.isNull()) && error)
        *error = "openssl wrote a certificate Qt cannot read";
    return made;
}

} // namespace vexa::testing
