/*
 * Lays out the environment list, a one-pixel divider and the variables panel side by side for one
 * workspace. The screen holds no environment data: both panels get the same scope and workspace id
 * and load for themselves. Its own work is to keep the two agreed on whether globals are shown,
 * and to recolour the divider on a style change.
 */
#include "features/environments/environment_editor_screen.h"

#include "core/theme/app_theme.h"
#include "features/environments/environment_list_panel.h"
#include "features/environments/variables_panel.h"

#include <QEvent>
#include <QHBoxLayout>

namespace vantiro {

EnvironmentEditorScreen::EnvironmentEditorScreen(ProviderScope& scope, QString workspaceId, QWidget* parent)
    : QWidget(parent), m_workspaceId(std::move(workspaceId)) {
    setObjectName(QStringLiteral("environmentEditorScreen"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_environmentList = new EnvironmentListPanel(scope, m_workspaceId, this);
    row->addWidget(m_environmentList);
    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("environmentEditorDivider"));
    m_divider->setFixedWidth(1);
    m_divider->setAutoFillBackground(true);
    row->addWidget(m_divider);
    m_variables = new VariablesPanel(scope, m_workspaceId, this);
    // The two panels drive each other in both directions. This does not loop, because
    // setGlobalsShown() ends in setChecked(), which emits nothing when the button already has that
    // state. Keep that property if either side changes.
    connect(m_environmentList, &EnvironmentListPanel::globalsShownChanged, m_variables, &VariablesPanel::showGlobals);
    connect(m_variables, &VariablesPanel::globalsShownChanged, m_environmentList,
            &EnvironmentListPanel::setGlobalsShown);
    row->addWidget(m_variables, 1);
    applyTheme();
}

// The panels are children: the variables panel writes its pending values as it goes.
EnvironmentEditorScreen::~EnvironmentEditorScreen() = default;

void EnvironmentEditorScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
    }
}

void EnvironmentEditorScreen::applyTheme() {
    const ColorScheme& colors = AppTheme::current().colors();
    QPalette palette = m_divider->palette();
    palette.setColor(QPalette::Window, colors.divider);
    m_divider->setPalette(palette);
}

} // namespace vantiro
