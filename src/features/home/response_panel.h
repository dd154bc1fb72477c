#pragma once

#include "providers/response_panel_position.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QBoxLayout;

namespace vantiro {

class ProviderScope;
class ResponseBodyView;
class ResponsePanelHandle;

/// The response panel: its drag handle along the inner edge and, filling the rest, the response viewer of the
/// active workspace.
class ResponsePanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsePanel)

public:
    explicit ResponsePanel(ProviderScope& scope, QWidget* parent = nullptr);

    void setPosition(ResponsePanelPosition position);
    [[nodiscard]] ResponsePanelPosition position() const { return m_position; }
    [[nodiscard]] ResponsePanelHandle* handle() const { return m_handle; }

    /// The viewer for the workspace, made afresh when the workspace changes (named "response_" + its id).
    [[nodiscard]] ResponseBodyView* viewerFor(const QString& workspaceId);
    [[nodiscard]] ResponseBodyView* viewer() const { return m_viewer; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProviderScope& m_scope;
    ResponsePanelPosition m_position = ResponsePanelPosition::Bottom;
    QBoxLayout* m_layout = nullptr;
    ResponsePanelHandle* m_handle = nullptr;
    QPointer<ResponseBodyView> m_viewer;
    QString m_viewerWorkspaceId;
};

} // namespace vantiro
