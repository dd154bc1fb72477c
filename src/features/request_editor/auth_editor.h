#pragma once

#include "auth/model/auth_inheritance.h"
#include "auth/model/auth_setting.h"
#include "core/utils/header_list.h"
#include "core/utils/variable_resolver.h"
#include "domain/entities/variable_map.h"
#include "features/request_editor/oauth2_token_area.h"
#include "widgets/header_table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace vantiro {

class PlaceholderContext;

// The authentication of a request, folder or collection: a mode selector and the chosen mode's fields, each of
// which takes {{variables}}; secrets are masked with a reveal. Under Inherit it says where the setting comes from,
// and a note tells when a header written by hand is sent instead of the one the authentication adds. It owns no
// storage: it shows the setting it is given and reports every edit whole; the OAuth 2.0 token area keeps its
// tokens for the owner it is told.
class AuthEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AuthEditor)

public:
    // A collection has nothing above it, so it offers no Inherit.
    enum class Place { request, folder, collection };

    explicit AuthEditor(Place place, QWidget* parent = nullptr);

    // Shows the setting without reporting an edit. A collection's "inherit" shows (and is edited) as None.
    void setSetting(const AuthSetting& setting);
    [[nodiscard]] const AuthSetting& setting() const { return m_setting; }

    // What the place inherits (the nearest enclosing setting that does not inherit), and the enabled headers that
    // are sent beside the authentication, written by hand here or in an enclosing folder or collection.
    void setContext(const EffectiveAuth& inherited, const HeaderList& headers);
    // The enclosing scopes, innermost first, as RequestAuthorizer::load gives them.
    [[nodiscard]] static EffectiveAuth inheritedFrom(const std::vector<AuthScope>& scopes);
    // Reads what is around the place (the folder `folderId`, the folders enclosing it and the collection; nothing
    // for an empty collection id) and sets the context with the place's own header rows.
    void loadContext(const std::string& collectionId, const std::optional<std::string>& folderId,
                     const HeaderRows& ownHeaders);
    // The active environment's values as the resolver takes them; empty while they load.
    [[nodiscard]] static VariableResolver::Variables variablesFrom(const VariableMap* shown);

    [[nodiscard]] static QString modeName(AuthMode mode);
    // "Inherited from folder Payments: Bearer Token", or "No authentication".
    [[nodiscard]] static QString inheritedDescription(const EffectiveAuth& inherited);
    [[nodiscard]] QString inheritedText() const;
    // The overriding header's note as shown; empty when hidden.
    [[nodiscard]] QString overrideNote() const;
    // The warnings a send would give about the effective setting's fields (a field left empty, a placeholder
    // nothing defines), one a line, as shown; empty when hidden. Shown once a placeholder context says what the
    // placeholders hold.
    [[nodiscard]] QString fieldWarnings() const;

    [[nodiscard]] OAuth2TokenArea* tokenArea() const { return m_tokenArea; }
    // Where "Get New Access Token" finds its variables and the token's owner; the settings are this editor's.
    void setTokenSources(OAuth2TokenArea::Sources sources);
    // Marks and explains the {{placeholders}} of every field with what `context` knows, and warns of the fields a
    // send would go out with unfilled.
    void setPlaceholderContext(PlaceholderContext* context);

signals:
    void edited(const vantiro::AuthSetting& setting);

protected:
    void changeEvent(QEvent* event) override;

private:
    // One text field and the member of the setting it edits.
    struct Binding {
        QLineEdit* field;
        std::function<std::string&(AuthSetting&)> member;
    };

    QWidget* buildFormPage(const QString& objectName, QFormLayout*& form);
    QLineEdit* addField(QFormLayout* form, const QString& label, const QString& objectName,
                        std::function<std::string&(AuthSetting&)> member, bool secret, const QString& hint = QString());
    QComboBox* addChoice(QFormLayout* form, const QString& label, const QString& objectName, const QStringList& items);
    QWidget* buildOAuth2Page();
    void edit(const std::function<void(AuthSetting&)>& change);
    void showSetting();
    void showNotes();
    void applyTheme();

    Place m_place;
    AuthSetting m_setting;
    EffectiveAuth m_inherited;
    HeaderList m_headers;
    std::vector<AuthMode> m_modes;
    std::vector<Binding> m_bindings;
    HeaderRows m_extraRows;
    bool m_showing = false;

    QComboBox* m_modeBox = nullptr;
    QLabel* m_overrideNote = nullptr;
    QLabel* m_warningNote = nullptr;
    QPointer<PlaceholderContext> m_placeholders;
    // One page per mode, in the order of m_modes; only the chosen one is shown, so the form is as tall as it.
    std::vector<QWidget*> m_pages;
    QWidget* m_pagesHost = nullptr;
    QLabel* m_inheritedLabel = nullptr;
    QLabel* m_variablesHint = nullptr;
    QComboBox* m_placementBox = nullptr;
    QComboBox* m_grantBox = nullptr;
    QComboBox* m_clientAuthBox = nullptr;
    QFormLayout* m_oauth2Form = nullptr;
    QLineEdit* m_authorizationUrlField = nullptr;
    QLineEdit* m_oauth2UsernameField = nullptr;
    QLineEdit* m_oauth2PasswordField = nullptr;
    HeaderTable* m_extraTable = nullptr;
    OAuth2TokenArea* m_tokenArea = nullptr;
};

} // namespace vantiro
