#pragma once

#include <QString>

namespace vantiro {

/// The texts of the cookie jar's dialog in the interface language.
struct CookieTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const CookieTexts& current();
    /// Spanish for "es", English otherwise.
    static const CookieTexts& forLanguage(const QString& languageCode);

    QString menuEntry;          // "Cookies…"
    QString title;              // "Cookies"
    QString explanation;        // what the jar does
    QString empty;              // shown without cookies
    QString domain;
    QString name;
    QString value;
    QString path;
    QString expires;
    QString flags;
    QString session;            // expiry of a session cookie
    QString secure;
    QString httpOnly;
    QString subdomains;         // "Subdomains too"
    QString countOne;           // "1 cookie"
    QString countMany;          // "%1 cookies"
    QString add;
    QString edit;
    QString remove;             // deletes the chosen cookie, or the chosen domain's
    QString removeAll;
    QString removeAllQuestion;  // confirmation, "%1" the count
    QString close;
    QString save;
    QString cancel;
    QString addTitle;
    QString editTitle;
    QString sessionCookie;      // check box: no expiry
    QString domainRequired;
    QString nameInvalid;
    QString valueInvalid;
    QString storeFailed;        // "The cookies could not be stored: %1"
};

} // namespace vantiro
