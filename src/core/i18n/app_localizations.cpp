/*
 * Chooses which language's texts the interface uses and builds the texts that combine a translated
 * phrase with a value. The two language objects live as long as the program, and an atomic pointer
 * marks the current one. The composed texts call the virtual accessors, so each follows the
 * language of the object it is called on.
 */
#include "core/i18n/app_localizations.h"

#include "core/i18n/app_localizations_en.h"
#include "core/i18n/app_localizations_es.h"

#include <atomic>

namespace vantiro {

namespace {

const AppLocalizationsEn kEnglish;
const AppLocalizationsEs kSpanish;

// Written once at start-up, read from everywhere; atomic so a stray read from a worker thread is still defined.
std::atomic<const AppLocalizations*> s_current{&kEnglish};

// Adds the quotes only; quotes already inside the text are not escaped.
QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

} // namespace

const AppLocalizations& AppLocalizations::current() {
    return *s_current.load(std::memory_order_acquire);
}

// References obtained from current() earlier stay valid but keep their old language.
void AppLocalizations::setCurrentLanguage(const QString& languageCode) {
    s_current.store(&forLanguage(languageCode), std::memory_order_release);
}

const AppLocalizations& AppLocalizations::forLanguage(const QString& languageCode) {
    // The whole code must match, in any letter case: "ES" gives Spanish, "es-MX" gives English.
    if (languageCode.compare(u"es", Qt::CaseInsensitive) == 0) {
        return kSpanish;
    }
    return kEnglish;
}

// Lets a caller tell a real "en" from a code that forLanguage() would merely fall back on, such as
// "fr".
bool AppLocalizations::isSupported(const QString& languageCode) {
    return languageCode.compare(u"en", Qt::CaseInsensitive) == 0 ||
           languageCode.compare(u"es", Qt::CaseInsensitive) == 0;
}

QString AppLocalizations::deleteWorkspaceMessage(const QString& workspaceName) const {
    return deleteWorkspaceConfirm() + u"\n\n" + quoted(workspaceName);
}

QString AppLocalizations::confirmDeleteMessage(const QString& name) const {
    return confirmThisAction() + u' ' + quoted(name) + u'?';
}

QString AppLocalizations::deleteEnvironmentMessage(const QString& environmentName) const {
    return deleteEnvironmentConfirm() + u' ' + quoted(environmentName) + u'?';
}

QString AppLocalizations::cloneName(const QString& environmentName) const {
    return environmentName + copySuffix();
}

QString AppLocalizations::variablesHeader(const std::optional<QString>& activeEnvironmentName) const {
    // The fallback is for a missing name; an empty name is shown as it is.
    return variables() + u" \u2014 " + activeEnvironmentName.value_or(noEnvironment());
}

QString AppLocalizations::errorWithText(const QString& errorText) const {
    return error() + u": " + errorText;
}

QString AppLocalizations::filePickerError(const QString& errorText) const {
    return u"File picker error: " + errorText;
}

QString AppLocalizations::durationMs(qint64 milliseconds) const {
    return QString::number(milliseconds) + u"ms";
}

QString AppLocalizations::versionLabel(const QString& versionText) const {
    return version() + u' ' + versionText;
}

QString AppLocalizations::testsTabWithCount(int passed, int total) const {
    return testsTab() + u' ' + QString::number(passed) + u'/' + QString::number(total);
}

} // namespace vantiro
