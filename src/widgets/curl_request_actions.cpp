/*
 * Turns curl commands into stored requests and stored requests back into curl commands. In one
 * direction the dialog's text becomes fields, then a name, then a saved request with its version
 * and headers; in the other, commandFor() rebuilds the fields from the repository and prints them.
 * A resolved command uses the variables that prepare() subscribed to, so prepare() has to run
 * early enough for them to load.
 */
#include "widgets/curl_request_actions.h"

#include "core/i18n/app_localizations.h"
#include "domain/entities/header.h"
#include "domain/entities/http_request.h"
#include "domain/entities/request_version.h"
#include "domain/repositories/request_repository.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "widgets/curl_command_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QUrl>
#include <QWidget>

#include <stdexcept>

namespace vantiro {

CurlRequestActions::CurlRequestActions(ProviderScope& scope, QWidget* parent)
    : QObject(parent), m_scope(scope), m_parent(parent) {}

void CurlRequestActions::prepare(const QString& workspaceId) {
    // Repeated calls for the same workspace keep the existing subscription and whatever it has
    // loaded; only a different workspace, or having no subscription yet, starts a new one.
    if (workspaceId != m_variablesWorkspaceId || !m_variables) {
        m_variablesWorkspaceId = workspaceId;
        m_variables = m_scope.watch(activeEnvironmentVariablesProvider(workspaceId));
    }
}

void CurlRequestActions::openNewRequestDialog(const QString& collectionId, Created created) {
    // open() returns at once, so the lambda owns copies of the collection id and the callback. It
    // uses only static methods and does not capture this object. Anything thrown in it reaches the
    // dialog, which stays open; `created` runs only after store() has returned.
    auto* dialog = new CurlCommandDialog(
        [collectionId, created = std::move(created)](const QString& text) {
            const CurlRequest::Filled filled = CurlRequest::fill(text, HttpMethod::get);
            const QString name = nameFor(filled.fields);
            const QString id = store(collectionId, name, filled.fields);
            if (created) {
                created(id, name);
            }
        },
        m_parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QString CurlRequestActions::nameFor(const RequestFields& fields) {
    const QUrl url = QUrl::fromUserInput(fields.url);
    // Skipping empty parts ignores a trailing slash: the path /v1/users/ splits into "v1" and
    // "users", and "users" is taken. With no path parts the host is used, and with no host either,
    // the untitled text.
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString name = !parts.isEmpty() ? parts.last() : url.host();
    if (name.isEmpty()) {
        name = AppLocalizations::current().untitled();
    }
    return QString::fromUtf8(toValue(fields.method)) + QLatin1Char(' ') + name;
}

QString CurlRequestActions::store(const QString& collectionId, const QString& name, const RequestFields& fields) {
    RequestRepository& repository = requestRepositoryProvider();
    const HttpRequest request = HttpRequest::create(collectionId.toStdString(), name.toStdString());
    std::vector<Header> headers;
    for (const HeaderRow& row : fields.headers) {
        // A row that Header::create rejects is skipped, so it does not stop the rest from being
        // stored. Disabled rows are kept, with their flag.
        try {
            headers.push_back(Header::create(row.key.toStdString(), row.value.toStdString(), row.enabled));
        } catch (const std::invalid_argument&) {
            // a blank row is no header
        }
    }
    // Only a JSON body has its text stored; for other kinds the version records the kind with no
    // body.
    const std::optional<std::string> body =
        fields.bodyType == BodyType::json ? std::optional<std::string>(fields.bodyText.toStdString()) : std::nullopt;
    // The version is tied to the request by request.id, so the request is saved first.
    repository.save(request);
    repository.saveVersionWithHeaders(RequestVersion::create(request.id, fields.method, fields.url.toStdString(), body,
                                                             fields.bodyType, fields.followRedirects),
                                      true, headers);
    return QString::fromStdString(request.id);
}

std::optional<QString> CurlRequestActions::commandFor(const QString& requestId, bool resolved) const {
    RequestFields fields;
    try {
        RequestRepository& repository = requestRepositoryProvider();
        const std::vector<RequestVersion> versions = repository.getVersionsByRequestId(requestId.toStdString());
        // The first version the repository lists is the one printed, which makes its ordering
        // matter here. With no versions the fields keep their defaults, and the headers are still
        // read.
        if (!versions.empty()) {
            const RequestVersion& version = versions.front();
            fields.method = version.method;
            fields.url = QString::fromStdString(version.url);
            fields.bodyType = version.bodyType;
            fields.bodyText = version.body ? QString::fromStdString(*version.body) : QString();
            fields.followRedirects = version.followRedirects;
        }
        for (const Header& header : repository.getRequestHeaders(requestId.toStdString())) {
            fields.headers.push_back(
                HeaderRow{QString::fromStdString(header.key), QString::fromStdString(header.value), header.enabled});
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // A null map asks for placeholders to be kept, which differs from the map passed below: that
    // one may be empty, when prepare() was not called or no value has arrived yet.
    if (!resolved) {
        return CurlRequest::print(fields, nullptr);
    }
    VariableResolver::Variables variables;
    if (m_variables) {
        if (const VariableMap* shown = m_variables->state().shownValue()) {
            for (const auto& [name, value] : *shown) {
                variables[name] = value;
            }
        }
    }
    return CurlRequest::print(fields, &variables);
}

void CurlRequestActions::copy(const QString& requestId, bool resolved) const {
    // When the request cannot be read, the clipboard keeps its previous content.
    if (const std::optional<QString> command = commandFor(requestId, resolved)) {
        QApplication::clipboard()->setText(*command);
    }
}

} // namespace vantiro
