#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

namespace vantiro {

/// The row above a response body: Pretty / Raw, line wrapping, Copy body / Save response and, where the viewer
/// belongs to a workspace, its Cookies.
class ResponseActionsBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseActionsBar)

public:
    explicit ResponseActionsBar(QWidget* parent = nullptr);

    [[nodiscard]] bool isRaw() const;
    [[nodiscard]] bool wraps() const;
    /// Wrapping lays out every line; it is offered only for bodies small enough to do that at once.
    void setWrapAvailable(bool available);
    /// Shows the Cookies button (hidden until then).
    void setCookiesAvailable(bool available);

signals:
    void rawToggled(bool raw);
    void wrapToggled(bool wrap);
    void copyRequested();
    void saveRequested();
    void cookiesRequested();

private:
    QPushButton* m_prettyButton = nullptr;
    QPushButton* m_rawButton = nullptr;
    QPushButton* m_wrapButton = nullptr;
    QPushButton* m_cookiesButton = nullptr;
};

} // namespace vantiro
