#include "widgets/request_path_bar.h"

#include "core/theme/app_theme.h"
#include "domain/repositories/folder_repository.h"
#include "providers/provider_scope.h"
#include "providers/repository_providers.h"
#include "providers/sidebar_reveal.h"

#include <QEvent>

namespace vantiro {

namespace {

constexpr int kFontPixelSize = 11;
const QString kSeparator = QStringLiteral(" \u203A ");

} // namespace

RequestPathBar::RequestPathBar(ProviderScope& scope, QString workspaceId, QString requestId, QWidget* parent)
    : QLabel(parent), m_scope(scope), m_workspaceId(std::move(workspaceId)), m_requestId(std::move(requestId)) {
    setObjectName(QStringLiteral("requestPathLabel"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Long paths are cut at the right edge rather than widening the editor.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    QFont small = font();
    small.setPixelSize(kFontPixelSize);
    setFont(small);
    connect(this, &QLabel::linkActivated, this, [this](const QString& link) { revealPart(link.toInt()); });
    // A renamed collection shows in the collection list; renamed and moved folders and requests in
    // the lists of the request's collection.
    m_collections = m_scope.watch(collectionListProvider(m_workspaceId), [this] { reload(); });
    reload();
}

RequestPathBar::~RequestPathBar() {
    m_requests.reset();
    m_folders.reset();
    m_collections.reset();
}

void RequestPathBar::reload() {
    std::optional<RequestPlace> place;
    try {
        place = folderRepositoryProvider().findRequestPlace(m_requestId.toStdString());
    } catch (const std::exception&) {
        place.reset(); // storage not there (yet): nothing to show
    }
    m_ids.clear();
    m_names.clear();
    if (place) {
        m_ids << QString::fromStdString(place->collectionId);
        m_names << QString::fromStdString(place->collectionName);
        for (std::size_t i = 0; i < place->folderPath.size(); ++i) {
            m_ids << QString::fromStdString(place->folderPath[i]);
            m_names << QString::fromStdString(place->folderNames[i]);
        }
        const QString collectionId = m_ids.first();
        if (collectionId != m_collectionId) {
            m_collectionId = collectionId;
            m_folders = m_scope.watch(folderListProvider(collectionId), [this] { reload(); });
            m_requests = m_scope.watch(requestListProvider(collectionId), [this] { reload(); });
        }
    }
    render();
}

void RequestPathBar::render() {
    m_appliedTheme = &AppTheme::current();
    const ColorScheme& colors = AppTheme::current().colors();
    const QString linkStyle =
        QStringLiteral("color:%1;text-decoration:none;").arg(AppTheme::css(colors.onSurfaceVariant));
    QStringList links;
    for (int i = 0; i < m_names.size(); ++i) {
        links << QStringLiteral("<a href=\"%1\" style=\"%2\">%3</a>")
                     .arg(QString::number(i), linkStyle, m_names[i].toHtmlEscaped());
    }
    setText(links.join(kSeparator.toHtmlEscaped()));
    QPalette muted = palette();
    muted.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    setPalette(muted);
    setVisible(!m_names.isEmpty());
}

void RequestPathBar::revealPart(int index) {
    if (index < 0 || index >= m_ids.size()) {
        return;
    }
    auto reveal = m_scope.watch(sidebarRevealProvider);
    reveal->reveal(m_ids.mid(0, index + 1));
}

void RequestPathBar::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // The links carry their colour in the text: re-render when the theme itself changed (rendering
    // sets a palette, which comes back here as a change event).
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) &&
        m_appliedTheme != &AppTheme::current()) {
        render();
    }
}

} // namespace vantiro
