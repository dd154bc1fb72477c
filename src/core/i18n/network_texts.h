#pragma once

#include <QString>

namespace vantiro {

/// The texts of the network settings and of the failures they can cause, in the interface language.
struct NetworkTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const NetworkTexts& current();
    /// Spanish for "es", English otherwise.
    static const NetworkTexts& forLanguage(const QString& languageCode);

    QString title;                 // "Network"
    QString explanation;           // that the settings belong to the open workspace
    QString proxy;
    QString proxyNone;
    QString proxySystem;
    QString proxyManual;
    QString proxyUrlPlaceholder;
    QString proxyUser;
    QString proxyPassword;
    QString noProxy;
    QString noProxyPlaceholder;
    QString verifyTls;
    QString verifyOffWarning;      // beside the switch when it is off
    QString caCertificates;
    QString addFile;
    QString addFolder;
    QString remove;
    QString clientCertificates;
    QString host;
    QString type;
    QString certificate;
    QString key;
    QString passphrase;
    QString pem;
    QString pkcs12;
    QString add;
    QString connectTimeout;
    QString requestTimeout;
    QString noLimit;               // a time-out of 0
    QString secondsSuffix;         // " s"
    QString maxRedirects;
    QString httpVersion;
    QString httpAutomatic;
    QString http11;
    QString http2;
    QString storeFailed;           // "The network settings could not be stored: %1"
    QString noWorkspace;           // shown while no workspace is open
    QString certificatesUnchecked; // the response's warning mark
    QString failureProxy;
    QString failureCertificateUnreadable;
    QString failureClientCertificate;
};

} // namespace vantiro
