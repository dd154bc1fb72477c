// The request editor's authentication: the Auth tab, its setting loaded and stored with the request's version, and
#include "widgets/placeholder_context.h"
// what it inherits from the enclosing folders and collection.
#include "features/request_editor/request_editor_screen.h"

#include "core/di/app_context.h"
#include "core/i18n/auth_texts.h"
#include "data/repositories/sqlite_auth_settings_repository.h"
#include "domain/repositories/request_repository.h"
#include "features/request_editor/auth_editor.h"

#include <QDebug>
#include <QTabWidget>

#include <stdexcept>

namespace vantiro {

void RequestEditorScreen::buildAuthTab() {
    m_authEditor = new AuthEditor(AuthEditor::Place::request, m_sections);
    m_sections->addTab(m_authEditor, AuthTexts::current().authTab);
    connect(m_authEditor, &AuthEditor::edited, this, [this](const AuthSetting& setting) {
        m_auth = setting;
        scheduleSave();
    });
    // What the request inherits may have changed in a folder's or the collection's settings meanwhile.
    connect(m_sections, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_sections->widget(index) == m_authEditor) {
            showAuthContext();
        }
    });
    OAuth2TokenArea::Sources sources;
    sources.variables = [this] { return currentVariables(); };
    sources.owner = [this] { return authTokenOwner(); };
    m_authEditor->setTokenSources(std::move(sources));
    m_authEditor->setPlaceholderContext(m_placeholders);
}

// Runs inside load(), like the scripts.
void RequestEditorScreen::loadAuth(const RequestVersion* version) {
    m_auth = version != nullptr ? version->auth : AuthSetting{};
    m_authEditor->setSetting(m_auth);
    m_authEditor->tokenArea()->showKeptToken(version != nullptr ? version->id : std::string());
    showAuthContext();
}

void RequestEditorScreen::showAuthContext() {
    std::string collectionId;
    std::optional<std::string> folderId;
    try {
        SqliteAuthSettingsRepository settings(AppContext::instance().databaseManager());
        if (const auto place = settings.requestPlace(m_requestId.toStdString())) {
            collectionId = place->collectionId;
            folderId = place->folderId;
        }
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("RequestEditorScreen: reading the request's place failed:")
                             << QString::fromUtf8(e.what());
    }
    m_authEditor->loadContext(collectionId, folderId, m_headerRows);
}

// A token is kept for the request's version, which a request never edited does not have yet: it is stored first.
std::string RequestEditorScreen::authTokenOwner() {
    if (m_loadFailed || m_requestGone) {
        throw std::runtime_error("the request could not be read");
    }
    RequestRepository& repository = AppContext::instance().requestRepository();
    if (repository.getVersionsByRequestId(m_requestId.toStdString()).empty()) {
        m_dirty = true;
        savePendingChanges();
    }
    const std::vector<RequestVersion> versions = repository.getVersionsByRequestId(m_requestId.toStdString());
    if (versions.empty()) {
        throw std::runtime_error("the request is not saved");
    }
    return versions.front().id;
}

VariableResolver::Variables RequestEditorScreen::currentVariables() const {
    // Every scope, in the order a send uses, as the placeholders of the editor show them.
    return m_placeholders->catalog().values();
}

} // namespace vantiro
