/*
 * Gives the wording of a workspace's network settings, together with short labels for network
 * failures, in English and Spanish. Builders fill one NetworkTexts per language, forLanguage()
 * creates both tables on first use and returns the one asked for, and current() takes the language
 * from AppLocalizations. The tables are constant and shared, so a caller that fills a marker works
 * on its own copy of the string.
 */
#include "core/i18n/network_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// Builds the English table, used for unknown codes too. Each field is assigned separately, and one
// that is missed stays null and shows as an empty label without any error.
NetworkTexts english() {
    NetworkTexts t;
    t.title = QStringLiteral("Network");
    t.explanation = QStringLiteral("How this workspace's requests, runs and token requests reach servers.");
    t.proxy = QStringLiteral("Proxy");
    t.proxyNone = QStringLiteral("No proxy");
    // The names in brackets are the customary environment variables for proxies. They are
    // identifiers, so the Spanish text repeats them unchanged.
    t.proxySystem = QStringLiteral("System proxy (http_proxy, https_proxy, no_proxy)");
    t.proxyManual = QStringLiteral("Manual proxy");
    // The examples show that the scheme is part of the address and tells an HTTP proxy from a
    // SOCKS5 one, and that the port follows the host.
    t.proxyUrlPlaceholder = QStringLiteral("http://proxy.example.com:8080 or socks5://127.0.0.1:1080");
    t.proxyUser = QStringLiteral("User");
    t.proxyPassword = QStringLiteral("Password");
    t.noProxy = QStringLiteral("No proxy for");
    // Shows the expected form of the list: entries parted by commas, either a plain host name or a
    // domain with a leading dot.
    t.noProxyPlaceholder = QStringLiteral("localhost, .internal.example.com");
    t.verifyTls = QStringLiteral("Verify TLS certificates");
    // Promises that each response is marked while verification is off, and certificatesUnchecked
    // words such a mark. If one of the two changes, check the other.
    t.verifyOffWarning = QStringLiteral("Responses are not checked to come from the server they name; each is "
                                        "marked.");
    // The bracketed words carry the rule: these authorities add to the system's and do not replace
    // them.
    t.caCertificates = QStringLiteral("Extra certificate authorities (trusted besides the system's)");
    t.addFile = QStringLiteral("Add File\u2026");
    t.addFolder = QStringLiteral("Add Folder\u2026");
    t.remove = QStringLiteral("Remove");
    t.clientCertificates = QStringLiteral("Client certificates");
    t.host = QStringLiteral("Host");
    t.type = QStringLiteral("Type");
    t.certificate = QStringLiteral("Certificate");
    t.key = QStringLiteral("Key");
    t.passphrase = QStringLiteral("Passphrase");
    t.pem = QStringLiteral("PEM");
    t.pkcs12 = QStringLiteral("PKCS#12");
    t.add = QStringLiteral("Add");
    t.connectTimeout = QStringLiteral("Connection time-out");
    t.requestTimeout = QStringLiteral("Request time-out");
    t.noLimit = QStringLiteral("No limit");
    // The leading space belongs to the suffix, so that 30 becomes "30 s" and not "30s". Trimming
    // it would run number and unit together.
    t.secondsSuffix = QStringLiteral(" s");
    t.maxRedirects = QStringLiteral("Redirect limit");
    t.httpVersion = QStringLiteral("HTTP version");
    t.httpAutomatic = QStringLiteral("Automatic");
    t.http11 = QStringLiteral("HTTP/1.1");
    t.http2 = QStringLiteral("HTTP/2");
    // Ends in a marker for the reason, so the reason closes the sentence and brings its own
    // punctuation.
    t.storeFailed = QStringLiteral("The network settings could not be stored: %1");
    t.noWorkspace = QStringLiteral("Open a workspace to change its network settings.");
    t.certificatesUnchecked = QStringLiteral("Certificate not verified: TLS verification is off in the network "
                                             "settings");
    // This and the next two are fixed labels without a marker or a final stop; details of a
    // failure have to be shown beside them, since arg() would find no place to put them.
    t.failureProxy = QStringLiteral("Proxy failed");
    t.failureCertificateUnreadable = QStringLiteral("Certificate file could not be read");
    t.failureClientCertificate = QStringLiteral("Client certificate failed");
    return t;
}

// Matches english() in fields and markers. Format and protocol names such as PEM, PKCS#12 and
// HTTP/2 are the same in both, as is the unit for seconds.
NetworkTexts spanish() {
    NetworkTexts t;
    t.title = QStringLiteral("Red");
    t.explanation = QStringLiteral("Cómo llegan a los servidores las peticiones, ejecuciones y peticiones de token "
                                   "de este espacio de trabajo.");
    t.proxy = QStringLiteral("Proxy");
    t.proxyNone = QStringLiteral("Sin proxy");
    t.proxySystem = QStringLiteral("Proxy del sistema (http_proxy, https_proxy, no_proxy)");
    t.proxyManual = QStringLiteral("Proxy manual");
    // Only the sample host and the word between the two examples are translated; schemes and ports
    // are syntax and stay as in English.
    t.proxyUrlPlaceholder = QStringLiteral("http://proxy.ejemplo.com:8080 o socks5://127.0.0.1:1080");
    t.proxyUser = QStringLiteral("Usuario");
    t.proxyPassword = QStringLiteral("Contraseña");
    t.noProxy = QStringLiteral("Sin proxy para");
    t.noProxyPlaceholder = QStringLiteral("localhost, .interno.ejemplo.com");
    t.verifyTls = QStringLiteral("Verificar certificados TLS");
    t.verifyOffWarning = QStringLiteral("No se comprueba que las respuestas vengan del servidor que dicen; cada una "
                                        "se marca.");
    t.caCertificates = QStringLiteral("Autoridades de certificación adicionales (además de las del sistema)");
    t.addFile = QStringLiteral("Añadir archivo\u2026");
    t.addFolder = QStringLiteral("Añadir carpeta\u2026");
    t.remove = QStringLiteral("Quitar");
    t.clientCertificates = QStringLiteral("Certificados de cliente");
    t.host = QStringLiteral("Servidor");
    t.type = QStringLiteral("Tipo");
    t.certificate = QStringLiteral("Certificado");
    t.key = QStringLiteral("Clave");
    t.passphrase = QStringLiteral("Frase de contraseña");
    t.pem = QStringLiteral("PEM");
    t.pkcs12 = QStringLiteral("PKCS#12");
    t.add = QStringLiteral("Añadir");
    t.connectTimeout = QStringLiteral("Tiempo de espera de conexión");
    t.requestTimeout = QStringLiteral("Tiempo de espera de la petición");
    t.noLimit = QStringLiteral("Sin límite");
    t.secondsSuffix = QStringLiteral(" s");
    t.maxRedirects = QStringLiteral("Límite de redirecciones");
    t.httpVersion = QStringLiteral("Versión de HTTP");
    t.httpAutomatic = QStringLiteral("Automática");
    t.http11 = QStringLiteral("HTTP/1.1");
    t.http2 = QStringLiteral("HTTP/2");
    t.storeFailed = QStringLiteral("No se pudieron guardar los ajustes de red: %1");
    t.noWorkspace = QStringLiteral("Abra un espacio de trabajo para cambiar sus ajustes de red.");
    t.certificatesUnchecked = QStringLiteral("Certificado sin verificar: la verificación TLS está desactivada en los "
                                             "ajustes de red");
    t.failureProxy = QStringLiteral("Falló el proxy");
    t.failureCertificateUnreadable = QStringLiteral("No se pudo leer el archivo de certificado");
    t.failureClientCertificate = QStringLiteral("Falló el certificado de cliente");
    return t;
}

} // namespace

// Keeps both tables in local statics, so the first call builds the pair and later ones only
// compare the code. The references stay valid until the program ends.
const NetworkTexts& NetworkTexts::forLanguage(const QString& languageCode) {
    static const NetworkTexts en = english();
    static const NetworkTexts es = spanish();
    // An exact comparison with two outcomes. A third language needs its own builder, its own
    // static and another branch here; until then its code yields English.
    return languageCode == QStringLiteral("es") ? es : en;
}

// Resolves the language at the time of the call. A window that stays open across a language change
// has to call this again and set its labels anew.
const NetworkTexts& NetworkTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
