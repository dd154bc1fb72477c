/*
 * Supplies the wording for authentication, its token area and the folder and collection settings
 * as plain tables of strings, one per language. Two file-local builders fill an AuthTexts field by
 * field; forLanguage() runs both once, keeps the results and returns a reference to one of them.
 * current() reads the language code from AppLocalizations on each call, so a language change shows
 * at the next call, while a reference taken earlier still points at the former language's table.
 * Texts holding %1 or %2 are templates, returned unfilled.
 */
#include "core/i18n/auth_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// Builds the English table, which also serves any code other than "es". A field added to AuthTexts
// needs a line both here and in spanish(): a forgotten one still compiles and stays a null
// QString, which shows as blank text. The unnamed namespace keeps this function local to the file,
// so the english() functions of the other text sources do not collide with it at link time.
AuthTexts english() {
    AuthTexts t;
    t.authTab = QStringLiteral("Auth");
    t.type = QStringLiteral("Type");
    t.modeInherit = QStringLiteral("Inherit");
    t.modeNone = QStringLiteral("No Auth");
    t.modeBearer = QStringLiteral("Bearer Token");
    t.modeBasic = QStringLiteral("Basic Auth");
    t.modeApiKey = QStringLiteral("API Key");
    t.modeDigest = QStringLiteral("Digest Auth");
    t.modeAwsSigV4 = QStringLiteral("AWS Signature v4");
    t.modeOAuth2 = QStringLiteral("OAuth 2.0");
    // Both values belong in one arg(a, b) call. Chained calls scan text already inserted, so a
    // folder named "v%2" would have its own "%2" replaced by the second value. With "Users" and
    // "Bearer Token" the result is "Inherited from folder Users: Bearer Token".
    t.inheritedFromFolder = QStringLiteral("Inherited from folder %1: %2");
    t.inheritedFromCollection = QStringLiteral("Inherited from collection %1: %2");
    t.nothingInherited = QStringLiteral("No authentication");
    t.noneExplained = QStringLiteral("No authentication is sent, and none is inherited.");
    // The adjacent literals join into one string with nothing between them, so the space after
    // "this" is what keeps it apart from "authentication". The escapes are curly quotes, which do
    // not end the literal.
    t.overriddenHeader =
        QStringLiteral("The header \u201C%1\u201D is set by hand, so it is sent instead of the one this "
                       "authentication would add.");
    // The double braces are shown to the user as they stand; QString::arg() replaces only markers
    // such as %1 and leaves them alone.
    t.variablesHint = QStringLiteral("Every field accepts {{variables}}.");
    t.token = QStringLiteral("Token");
    t.prefix = QStringLiteral("Prefix");
    t.username = QStringLiteral("Username");
    t.password = QStringLiteral("Password");
    t.keyName = QStringLiteral("Key");
    t.keyValue = QStringLiteral("Value");
    t.addTo = QStringLiteral("Add to");
    t.inHeader = QStringLiteral("Header");
    t.inQuery = QStringLiteral("Query parameters");
    t.accessKey = QStringLiteral("Access key");
    t.secretKey = QStringLiteral("Secret key");
    t.sessionToken = QStringLiteral("Session token");
    t.region = QStringLiteral("Region");
    t.service = QStringLiteral("Service");
    t.grantType = QStringLiteral("Grant type");
    t.grantClientCredentials = QStringLiteral("Client credentials");
    // Reads the same as the password field's label but names a grant type, so it has its own entry
    // and a language can word the two differently.
    t.grantPassword = QStringLiteral("Password");
    t.grantAuthorizationCode = QStringLiteral("Authorization code (PKCE)");
    t.tokenUrl = QStringLiteral("Token URL");
    t.authorizationUrl = QStringLiteral("Authorization URL");
    t.clientId = QStringLiteral("Client ID");
    t.clientSecret = QStringLiteral("Client secret");
    t.scope = QStringLiteral("Scope");
    t.audience = QStringLiteral("Audience");
    t.clientAuthentication = QStringLiteral("Client authentication");
    t.clientAuthBasic = QStringLiteral("As Basic Auth header");
    t.clientAuthBody = QStringLiteral("In the request body");
    t.headerPrefix = QStringLiteral("Header prefix");
    t.extraParameters = QStringLiteral("Extra parameters");
    t.noExtraParameters = QStringLiteral("No extra parameters");
    t.addParameter = QStringLiteral("Add Parameter");
    t.removeParameter = QStringLiteral("Remove parameter");
    t.parameter = QStringLiteral("Parameter");
    t.value = QStringLiteral("Value");
    t.show = QStringLiteral("Show");
    t.hide = QStringLiteral("Hide");
    t.optional = QStringLiteral("Optional");
    t.accessToken = QStringLiteral("Access token");
    t.getNewAccessToken = QStringLiteral("Get New Access Token");
    t.fetchingToken = QStringLiteral("Getting a token\u2026");
    // The abbreviation "min" spares a separate singular form: 1 gives "up to 1 min" and 5 gives
    // "up to 5 min".
    t.waitingForBrowser = QStringLiteral("Waiting for the authorization in the browser (up to %1 min)\u2026");
    t.cancelled = QStringLiteral("Cancelled.");
    t.noTokenYet = QStringLiteral("No token yet.");
    // This text, expiredAt and noExpiry cover the three cases of a token's lifetime: still
    // running, over, and not stated by the server. The last has no marker because there is no time
    // to show.
    t.expiresAt = QStringLiteral("Expires %1.");
    t.expiredAt = QStringLiteral("Expired %1.");
    t.noExpiry = QStringLiteral("The server gave no expiry.");
    t.refreshTokenKept = QStringLiteral("A refresh token is kept; the token is renewed before it expires.");
    t.clearToken = QStringLiteral("Clear");
    // An address may hold percent escapes such as "%20". A single arg() call inserts them
    // unchanged, but a second call on the result would take "%20" for a marker and damage the
    // address.
    t.browserFailed = QStringLiteral("Could not open the browser. Open this address yourself: %1");
    // Reports that keeping the token failed, with the reason in %1 at the end; it is not an
    // instruction to save something first.
    t.saveFirst = QStringLiteral("The token could not be kept: %1");
    t.folderSettings = QStringLiteral("Folder settings");
    t.collectionSettings = QStringLiteral("Collection settings");
    t.name = QStringLiteral("Name");
    t.nameRequired = QStringLiteral("A name cannot be empty; the previous name is kept.");
    t.headersTab = QStringLiteral("Headers");
    t.headersExplained = QStringLiteral("Sent with every request inside, unless the request sets the same header.");
    // States an order of precedence: a script or the active environment wins over the collection's
    // own value. The wording has to change together with the lookup order it describes.
    t.variablesExplained = QStringLiteral("{{name}} in the requests of this collection takes these values when neither "
                                          "a script nor the active environment sets the name.");
    t.addVariable = QStringLiteral("Add variable");
    t.removeVariable = QStringLiteral("Remove variable");
    t.noVariables = QStringLiteral("This collection has no variables");
    t.secretColumn = QStringLiteral("Secret");
    t.secretTooltip = QStringLiteral("Secret: the value is shown masked until revealed");
    // %2 follows a full stop, so it takes a complete sentence with its own capital and final stop,
    // while %1 takes a bare list of names.
    t.invalidVariableKeys = QStringLiteral("Not stored until their names are valid: %1. %2");
    return t;
}

// Mirrors english() field for field, with the same markers in each template so that one arg() call
// fits both languages. Accented letters stand directly in the literals, so the file has to be
// saved and compiled as UTF-8, or they come out garbled.
AuthTexts spanish() {
    AuthTexts t;
    t.authTab = QStringLiteral("Autenticación");
    t.type = QStringLiteral("Tipo");
    t.modeInherit = QStringLiteral("Heredar");
    t.modeNone = QStringLiteral("Sin autenticación");
    t.modeBearer = QStringLiteral("Token Bearer");
    t.modeBasic = QStringLiteral("Autenticación básica");
    t.modeApiKey = QStringLiteral("Clave de API");
    t.modeDigest = QStringLiteral("Autenticación Digest");
    t.modeAwsSigV4 = QStringLiteral("Firma AWS v4");
    t.modeOAuth2 = QStringLiteral("OAuth 2.0");
    t.inheritedFromFolder = QStringLiteral("Heredada de la carpeta %1: %2");
    t.inheritedFromCollection = QStringLiteral("Heredada de la colección %1: %2");
    // Same wording as modeNone here, although English tells "No Auth" from "No authentication";
    // the fields stay separate for that reason.
    t.nothingInherited = QStringLiteral("Sin autenticación");
    t.noneExplained = QStringLiteral("No se envía autenticación, ni se hereda ninguna.");
    t.overriddenHeader =
        QStringLiteral("La cabecera \u201C%1\u201D está escrita a mano, así que se envía en lugar de la que "
                       "añadiría esta autenticación.");
    t.variablesHint = QStringLiteral("Todos los campos aceptan {{variables}}.");
    t.token = QStringLiteral("Token");
    t.prefix = QStringLiteral("Prefijo");
    t.username = QStringLiteral("Usuario");
    t.password = QStringLiteral("Contraseña");
    t.keyName = QStringLiteral("Clave");
    t.keyValue = QStringLiteral("Valor");
    t.addTo = QStringLiteral("Añadir en");
    t.inHeader = QStringLiteral("Cabecera");
    t.inQuery = QStringLiteral("Parámetros de consulta");
    t.accessKey = QStringLiteral("Clave de acceso");
    t.secretKey = QStringLiteral("Clave secreta");
    t.sessionToken = QStringLiteral("Token de sesión");
    t.region = QStringLiteral("Región");
    t.service = QStringLiteral("Servicio");
    t.grantType = QStringLiteral("Tipo de concesión");
    t.grantClientCredentials = QStringLiteral("Credenciales de cliente");
    t.grantPassword = QStringLiteral("Contraseña");
    t.grantAuthorizationCode = QStringLiteral("Código de autorización (PKCE)");
    t.tokenUrl = QStringLiteral("URL del token");
    t.authorizationUrl = QStringLiteral("URL de autorización");
    t.clientId = QStringLiteral("ID de cliente");
    t.clientSecret = QStringLiteral("Secreto de cliente");
    t.scope = QStringLiteral("Ámbito");
    t.audience = QStringLiteral("Audiencia");
    t.clientAuthentication = QStringLiteral("Autenticación del cliente");
    t.clientAuthBasic = QStringLiteral("Como cabecera Basic");
    t.clientAuthBody = QStringLiteral("En el cuerpo de la petición");
    t.headerPrefix = QStringLiteral("Prefijo de la cabecera");
    t.extraParameters = QStringLiteral("Parámetros adicionales");
    t.noExtraParameters = QStringLiteral("Sin parámetros adicionales");
    t.addParameter = QStringLiteral("Añadir parámetro");
    t.removeParameter = QStringLiteral("Eliminar parámetro");
    t.parameter = QStringLiteral("Parámetro");
    t.value = QStringLiteral("Valor");
    t.show = QStringLiteral("Mostrar");
    t.hide = QStringLiteral("Ocultar");
    t.optional = QStringLiteral("Opcional");
    t.accessToken = QStringLiteral("Token de acceso");
    t.getNewAccessToken = QStringLiteral("Obtener nuevo token de acceso");
    t.fetchingToken = QStringLiteral("Obteniendo un token\u2026");
    t.waitingForBrowser = QStringLiteral("Esperando la autorización en el navegador (hasta %1 min)\u2026");
    t.cancelled = QStringLiteral("Cancelado.");
    t.noTokenYet = QStringLiteral("Aún no hay token.");
    // The article "el" needs a date after it, as in "Caduca el 3/5/2030."; a bare time of day
    // would read wrongly here, though not in the English "Expires %1."
    t.expiresAt = QStringLiteral("Caduca el %1.");
    t.expiredAt = QStringLiteral("Caducó el %1.");
    t.noExpiry = QStringLiteral("El servidor no indicó caducidad.");
    t.refreshTokenKept = QStringLiteral("Se guarda un token de refresco; el token se renueva antes de caducar.");
    t.clearToken = QStringLiteral("Borrar");
    t.browserFailed = QStringLiteral("No se pudo abrir el navegador. Abre esta dirección tú mismo: %1");
    t.saveFirst = QStringLiteral("No se pudo guardar el token: %1");
    t.folderSettings = QStringLiteral("Configuración de la carpeta");
    t.collectionSettings = QStringLiteral("Configuración de la colección");
    t.name = QStringLiteral("Nombre");
    t.nameRequired = QStringLiteral("El nombre no puede estar vacío; se mantiene el anterior.");
    t.headersTab = QStringLiteral("Cabeceras");
    t.headersExplained =
        QStringLiteral("Se envían con cada petición de dentro, salvo que la petición fije la misma cabecera.");
    // The sample name inside the braces is translated because it is only an illustration; the
    // braces are the syntax and stay.
    t.variablesExplained = QStringLiteral("{{nombre}} en las peticiones de esta colección toma estos valores cuando ni "
                                          "un script ni el entorno activo fijan ese nombre.");
    t.addVariable = QStringLiteral("Añadir variable");
    t.removeVariable = QStringLiteral("Eliminar variable");
    t.noVariables = QStringLiteral("Esta colección no tiene variables");
    t.secretColumn = QStringLiteral("Secreto");
    t.secretTooltip = QStringLiteral("Secreto: el valor se muestra oculto hasta que se revela");
    t.invalidVariableKeys = QStringLiteral("No se guardan hasta que sus nombres sean válidos: %1. %2");
    return t;
}

} // namespace

// Does no copying: the caller gets a reference to a table that lives until the program ends, so it
// may be kept, but it does not follow a later change of language.
const AuthTexts& AuthTexts::forLanguage(const QString& languageCode) {
    // Function-local statics are built on the first call, whichever language is asked for, and the
    // language rules make other threads wait until that is done. Later calls cost only the
    // comparison below.
    static const AuthTexts en = english();
    static const AuthTexts es = spanish();
    // The match is exact and case-sensitive: "es" gives Spanish, while "es_MX", "ES" and an empty
    // code give English. A regional code has to be shortened before it gets here.
    return languageCode == QLatin1String("es") ? es : en;
}

// Keeps no copy of the code, so each call reflects the language AppLocalizations reports at that
// moment. Text already put into a widget stays as it was until it is set again.
const AuthTexts& AuthTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
