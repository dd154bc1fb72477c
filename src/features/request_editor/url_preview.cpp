/*
 * Keeps a one-line preview of a URL in step with its placeholders. A new URL or a change in the
 * context leads to refresh, which works out the whole text, and elide then cuts it to the width; a
 * resize only cuts again.
 */
#include "features/request_editor/url_preview.h"

#include "core/i18n/variable_texts.h"
#include "core/utils/variable_resolver.h"
#include "widgets/placeholder_context.h"

#include <QFontMetrics>

#include <algorithm>
#include <string_view>

namespace vantiro {

UrlPreview::UrlPreview(PlaceholderContext* context, QWidget* parent) : QLabel(parent), m_context(context) {
    setObjectName(QStringLiteral("urlPreviewLabel"));
    setProperty("role", QStringLiteral("muted"));
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Never wider than the editor: the text is cut to the width instead.
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    hide();
    if (context != nullptr) {
        connect(context, &PlaceholderContext::changed, this, &UrlPreview::refresh);
    }
}

void UrlPreview::setUrl(const QString& url) {
    // An unchanged URL is skipped only while a preview exists; otherwise it is looked at again.
    if (url == m_url && !m_preview.isEmpty()) {
        return;
    }
    m_url = url;
    refresh();
}

void UrlPreview::refresh() {
    const QByteArray bytes = m_url.toUtf8();
    // The context is held by a QPointer, so one already destroyed reads as null and hides the
    // line.
    if (!m_context || !VariableResolver::firstPlaceholder(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
        m_preview.clear();
        hide();
        return;
    }
    m_preview = m_context->preview(m_url);
    setToolTip(VariableTexts::current().previewTooltip.arg(m_preview));
    elide();
    show();
}

void UrlPreview::elide() {
    setText(fontMetrics().elidedText(m_preview, Qt::ElideMiddle, std::max(width(), 1)));
}

void UrlPreview::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (!m_preview.isEmpty()) {
        elide();
    }
}

} // namespace vantiro
