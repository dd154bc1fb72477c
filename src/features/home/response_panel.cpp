/*
 * Stacks the drag handle and the current viewer in one box layout, handle first, so that turning
 * the layout's direction is enough to move the handle from the top edge to the left one.
 * viewerFor() keeps a single viewer and replaces it when asked for another workspace id. The panel
 * paints its own background and divider line and leaves its outer size to whoever places it.
 */
#include "features/home/response_panel.h"

#include "core/di/app_context.h"
#include "core/theme/app_theme.h"
#include "features/cookies/cookies_dialog.h"
#include "features/home/response_panel_handle.h"
#include "features/response_viewer/response_body_view.h"

#include <QBoxLayout>
#include <QPainter>

namespace vantiro {

ResponsePanel::ResponsePanel(ProviderScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("responsePanel"));
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_handle = new ResponsePanelHandle(this);
    m_layout->addWidget(m_handle);
    // Turns the layout and the handle together, so both must exist by now.
    setPosition(ResponsePanelPosition::Bottom);
}

void ResponsePanel::setPosition(ResponsePanelPosition position) {
    m_position = position;
    m_layout->setDirection(position == ResponsePanelPosition::Bottom ? QBoxLayout::TopToBottom
                                                                     : QBoxLayout::LeftToRight);
    m_handle->setPosition(position);
    update();
}

ResponseBodyView* ResponsePanel::viewerFor(const QString& workspaceId) {
    if (m_viewer && m_viewerWorkspaceId == workspaceId) {
        return m_viewer;
    }
    if (m_viewer) {
        m_layout->removeWidget(m_viewer);
        // Taken out of the layout at once but destroyed later from the event loop, so a call that
        // began in one of the old viewer's signals can still return through it.
        m_viewer->deleteLater();
    }
    m_viewer = new ResponseBodyView(m_scope, this);
    m_viewer->setObjectName(QStringLiteral("response_") + workspaceId);
    m_viewerWorkspaceId = workspaceId;
    m_layout->addWidget(m_viewer, 1);
    // The cookies that responses of this workspace set, one press away from the response that set them.
    m_viewer->setCookiesAvailable(true);
    // The id is captured by value, so the dialog opens for the workspace this viewer was made for.
    // open() returns at once, which is why the dialog lives on the heap and deletes itself on
    // close.
    connect(m_viewer, &ResponseBodyView::cookiesRequested, this, [this, workspaceId] {
        if (!AppContext::isInitialized()) {
            return;
        }
        auto* dialog = new CookiesDialog(AppContext::instance().workspaceCookies(), workspaceId.toStdString(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    return m_viewer;
}

void ResponsePanel::paintEvent(QPaintEvent* /*event*/) {
    const ColorScheme& colors = AppTheme::current().colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    // A hairline along the inner edge separates the panel from the editors it lies beside or over.
    const QRect edge = m_position == ResponsePanelPosition::Bottom ? QRect(0, 0, width(), 1) : QRect(0, 0, 1, height());
    painter.fillRect(edge, colors.divider);
}

} // namespace vantiro
