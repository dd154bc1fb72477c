/*
 * Builds the row of buttons above a response body and turns their clicks and toggles into signals;
 * it does not touch the body itself. Pretty and Raw form an exclusive pair, wrapping is a toggle
 * of its own, and the owner decides through two setters whether wrapping and cookies are offered.
 */
#include "features/response_viewer/response_actions_bar.h"

#include "core/i18n/cookie_texts.h"
#include "core/i18n/tool_texts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

namespace vantiro {

namespace {

QPushButton* makeButton(const QString& text, const QString& name, bool checkable, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setProperty("kind", QStringLiteral("chip"));
    button->setCheckable(checkable);
    button->setAutoDefault(false);
    // Reached with Tab but not by clicking, so a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ResponseActionsBar::ResponseActionsBar(QWidget* parent) : QWidget(parent) {
    const ToolTexts& texts = ToolTexts::current();
    setObjectName(QStringLiteral("responseActionsBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    m_prettyButton = makeButton(texts.pretty, QStringLiteral("prettyButton"), true, this);
    m_rawButton = makeButton(texts.raw, QStringLiteral("rawButton"), true, this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_prettyButton);
    group->addButton(m_rawButton);
    // Checked before the signals are connected, so the initial state is not reported as a change.
    m_prettyButton->setChecked(true);
    m_wrapButton = makeButton(texts.wrapLines, QStringLiteral("wrapButton"), true, this);
    auto* copyButton = makeButton(texts.copyBody, QStringLiteral("copyBodyButton"), false, this);
    auto* saveButton = makeButton(texts.saveResponse, QStringLiteral("saveResponseButton"), false, this);
    row->addWidget(m_prettyButton);
    row->addWidget(m_rawButton);
    row->addSpacing(8);
    row->addWidget(m_wrapButton);
    row->addStretch(1);
    row->addWidget(copyButton);
    row->addWidget(saveButton);
    m_cookiesButton = makeButton(CookieTexts::current().title, QStringLiteral("responseCookiesButton"), false, this);
    m_cookiesButton->hide();
    row->addWidget(m_cookiesButton);
    connect(m_cookiesButton, &QPushButton::clicked, this, &ResponseActionsBar::cookiesRequested);
    // Raw alone is connected: in the exclusive group, choosing Pretty unchecks Raw, which reports
    // rawToggled(false).
    connect(m_rawButton, &QPushButton::toggled, this, &ResponseActionsBar::rawToggled);
    connect(m_wrapButton, &QPushButton::toggled, this, &ResponseActionsBar::wrapToggled);
    connect(copyButton, &QPushButton::clicked, this, &ResponseActionsBar::copyRequested);
    connect(saveButton, &QPushButton::clicked, this, &ResponseActionsBar::saveRequested);
}

void ResponseActionsBar::setCookiesAvailable(bool available) {
    m_cookiesButton->setVisible(available);
}

bool ResponseActionsBar::isRaw() const {
    return m_rawButton->isChecked();
}

bool ResponseActionsBar::wraps() const {
    return m_wrapButton->isChecked();
}

void ResponseActionsBar::setWrapAvailable(bool available) {
    // Unchecking first emits wrapToggled(false), so the listener stops wrapping; merely disabling
    // a checked button would leave wrapping on with no way to turn it off. Wrapping is not checked
    // again when it becomes available later.
    if (!available && m_wrapButton->isChecked()) {
        m_wrapButton->setChecked(false);
    }
    m_wrapButton->setEnabled(available);
}

} // namespace vantiro
