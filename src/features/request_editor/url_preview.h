#pragma once

#include <QLabel>
#include <QPointer>
#include <QString>

namespace vantiro {

class PlaceholderContext;

/// The small line under the URL bar: the URL as it will be sent, every placeholder that resolves replaced by its
/// value (secrets masked, dynamic values left as their names, since each send makes its own), cut to the width
/// with the whole text as its tooltip. Hidden while the URL has no placeholder.
class UrlPreview final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UrlPreview)

public:
    UrlPreview(PlaceholderContext* context, QWidget* parent = nullptr);

    void setUrl(const QString& url);
    /// The whole preview text, before eliding.
    [[nodiscard]] const QString& previewText() const { return m_preview; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void elide();

    QPointer<PlaceholderContext> m_context;
    QString m_url;
    QString m_preview;
};

} // namespace vantiro
