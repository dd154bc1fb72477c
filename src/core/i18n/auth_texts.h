#pragma once

#include <QString>

namespace vantiro {

/// The texts of authentication (the Auth tab, the OAuth 2.0 token area, folder and collection settings) in the
/// interface language, kept apart from AppLocalizations like the tools' texts.
struct AuthTexts {
    /// The texts of the language AppLocalizations::current() uses.
    static const AuthTexts& current();
    /// Spanish for "es", English otherwise.
    static const AuthTexts& forLanguage(const QString& languageCode);

    QString authTab;             // "Auth"
    QString type;                // "Type"

    // Modes, as the selector lists them.
    QString modeInherit;
    QString modeNone;
    QString modeBearer;
    QString modeBasic;
    QString modeApiKey;
    QString modeDigest;
    QString modeAwsSigV4;
    QString modeOAuth2;

    // Where an inherited setting comes from.
    QString inheritedFromFolder;      // "Inherited from folder %1: %2"
    QString inheritedFromCollection;  // "Inherited from collection %1: %2"
    QString nothingInherited;         // "No authentication"
    QString noneExplained;
    QString overriddenHeader;         // "%1" is the header's name
    QString variablesHint;

    // Fields.
    QString token;
    QString prefix;
    QString username;
    QString password;
    QString keyName;
    QString keyValue;
    QString addTo;
    QString inHeader;
    QString inQuery;
    QString accessKey;
    QString secretKey;
    QString sessionToken;
    QString region;
    QString service;
    QString grantType;
    QString grantClientCredentials;
    QString grantPassword;
    QString grantAuthorizationCode;
    QString tokenUrl;
    QString authorizationUrl;
    QString clientId;
    QString clientSecret;
    QString scope;
    QString audience;
    QString clientAuthentication;
    QString clientAuthBasic;
    QString clientAuthBody;
    QString headerPrefix;
    QString extraParameters;
    QString noExtraParameters;
    QString addParameter;
    QString removeParameter;
    QString parameter;
    QString value;
    QString show;
    QString hide;
    QString optional;

    // The token area.
    QString accessToken;
    QString getNewAccessToken;
    QString fetchingToken;
    QString waitingForBrowser;   // "%1" is the number of minutes
    QString cancelled;
    QString noTokenYet;
    QString expiresAt;           // "Expires %1."
    QString expiredAt;           // "Expired %1."
    QString noExpiry;
    QString refreshTokenKept;
    QString clearToken;
    QString browserFailed;
    QString saveFirst;

    // Folder and collection settings.
    QString folderSettings;      // "Folder settings"
    QString collectionSettings;  // "Collection settings"
    QString name;
    QString nameRequired;
    QString headersTab;
    QString headersExplained;
    // A collection's variables.
    QString variablesExplained;
    QString addVariable;
    QString removeVariable;
    QString noVariables;
    QString secretColumn;        // "Secret": the title over the toggles that mask a value
    QString secretTooltip;
    QString invalidVariableKeys; // "Not stored until their names are valid: %1. %2" (the names, the key rule)
};

} // namespace vantiro
