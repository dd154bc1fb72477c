/*
 * Provides the cookie dialog's wording in English and Spanish. Each language has a builder that
 * returns a filled CookieTexts; forLanguage() stores both on its first call and picks one by
 * language code, and current() supplies that code from AppLocalizations. Callers share these
 * constant tables by reference and fill the %1 markers in strings of their own.
 */
#include "core/i18n/cookie_texts.h"

#include "core/i18n/app_localizations.h"

namespace vantiro {

namespace {

// Sets the fields by name rather than by position, so reordering the struct cannot swap two texts.
// A field left out here or in spanish() would be a null string and show as nothing.
CookieTexts english() {
    CookieTexts t;
    // The ellipsis is one character, by the usual menu convention for an entry that leads to
    // further input; the dialog's title goes without it.
    t.menuEntry = QStringLiteral("Cookies\u2026");
    t.title = QStringLiteral("Cookies");
    t.explanation = QStringLiteral("Cookies that responses set go with this workspace's later requests, by their "
                                   "domain, path and expiry, and are kept after the app closes.");
    t.empty = QStringLiteral("No cookies yet. Cookies that responses set appear here.");
    t.domain = QStringLiteral("Domain");
    t.name = QStringLiteral("Name");
    t.value = QStringLiteral("Value");
    t.path = QStringLiteral("Path");
    t.expires = QStringLiteral("Expires");
    t.flags = QStringLiteral("Flags");
    t.session = QStringLiteral("Session");
    t.secure = QStringLiteral("Secure");
    t.httpOnly = QStringLiteral("HttpOnly");
    t.subdomains = QStringLiteral("Subdomains too");
    // Serves a count of exactly 1 and holds no marker, so arg() on it would only log a warning and
    // return it unchanged. Other counts, zero included, take countMany: 0 gives "0 cookies".
    t.countOne = QStringLiteral("1 cookie");
    t.countMany = QStringLiteral("%1 cookies");
    t.add = QStringLiteral("Add\u2026");
    t.edit = QStringLiteral("Edit\u2026");
    t.remove = QStringLiteral("Delete");
    t.removeAll = QStringLiteral("Delete All");
    t.removeAllQuestion = QStringLiteral("Delete all %1 cookies of this workspace?");
    t.close = QStringLiteral("Close");
    t.save = QStringLiteral("Save");
    t.cancel = QStringLiteral("Cancel");
    t.addTitle = QStringLiteral("Add Cookie");
    t.editTitle = QStringLiteral("Edit Cookie");
    t.sessionCookie = QStringLiteral("Session cookie (no expiry)");
    t.domainRequired = QStringLiteral("A cookie needs a domain, such as api.example.com.");
    // In cookie syntax "=" ends the name and ";" ends the pair, so neither can be part of a name.
    // The message lists the rule in full and has to match the check that leads to it.
    t.nameInvalid = QStringLiteral("A cookie's name cannot be empty or hold spaces, tabs, \u201C=\u201D or \u201C;\u201D.");
    // Looser than the rule for names: spaces and "=" are not listed, since the first "=" has
    // already split name from value. "a=b=c" is the name "a" with the value "b=c".
    t.valueInvalid = QStringLiteral("A cookie's value cannot hold tabs, line breaks or \u201C;\u201D.");
    t.storeFailed = QStringLiteral("The cookies could not be stored: %1");
    return t;
}

// Repeats the English set of fields and markers; a marker dropped in translation would lose the
// count or the reason it stands for.
CookieTexts spanish() {
    CookieTexts t;
    t.menuEntry = QStringLiteral("Cookies\u2026");
    t.title = QStringLiteral("Cookies");
    t.explanation = QStringLiteral("Las cookies que fijan las respuestas acompañan a las siguientes peticiones de este "
                                   "espacio de trabajo, según su dominio, ruta y caducidad, y se conservan al cerrar "
                                   "la aplicación.");
    t.empty = QStringLiteral("Aún no hay cookies. Aquí aparecen las que fijan las respuestas.");
    t.domain = QStringLiteral("Dominio");
    t.name = QStringLiteral("Nombre");
    t.value = QStringLiteral("Valor");
    t.path = QStringLiteral("Ruta");
    t.expires = QStringLiteral("Caduca");
    t.flags = QStringLiteral("Atributos");
    t.session = QStringLiteral("Sesión");
    // Secure and HttpOnly are attribute names from the cookie standard and stay untranslated,
    // unlike the descriptive text for subdomains.
    t.secure = QStringLiteral("Secure");
    t.httpOnly = QStringLiteral("HttpOnly");
    t.subdomains = QStringLiteral("También subdominios");
    t.countOne = QStringLiteral("1 cookie");
    t.countMany = QStringLiteral("%1 cookies");
    t.add = QStringLiteral("Añadir\u2026");
    t.edit = QStringLiteral("Editar\u2026");
    t.remove = QStringLiteral("Eliminar");
    t.removeAll = QStringLiteral("Eliminar todas");
    t.removeAllQuestion = QStringLiteral("¿Eliminar las %1 cookies de este espacio de trabajo?");
    t.close = QStringLiteral("Cerrar");
    t.save = QStringLiteral("Guardar");
    t.cancel = QStringLiteral("Cancelar");
    t.addTitle = QStringLiteral("Añadir cookie");
    t.editTitle = QStringLiteral("Editar cookie");
    t.sessionCookie = QStringLiteral("Cookie de sesión (sin caducidad)");
    t.domainRequired = QStringLiteral("Una cookie necesita un dominio, como api.example.com.");
    t.nameInvalid =
        QStringLiteral("El nombre de una cookie no puede estar vacío ni contener espacios, tabuladores, \u201C=\u201D "
                       "ni \u201C;\u201D.");
    t.valueInvalid =
        QStringLiteral("El valor de una cookie no puede contener tabuladores, saltos de línea ni \u201C;\u201D.");
    t.storeFailed = QStringLiteral("No se pudieron guardar las cookies: %1");
    return t;
}

} // namespace

// Returns one of two tables built together on the first call and kept until the program ends. Only
// the exact code "es" selects Spanish; "es-ES" or an empty code falls back to English.
const CookieTexts& CookieTexts::forLanguage(const QString& languageCode) {
    static const CookieTexts en = english();
    static const CookieTexts es = spanish();
    return languageCode == QLatin1String("es") ? es : en;
}

// Looks the language up anew on each call, so callers that want to follow a language change should
// call it again rather than hold on to the reference.
const CookieTexts& CookieTexts::current() {
    return forLanguage(AppLocalizations::current().languageCode());
}

} // namespace vantiro
