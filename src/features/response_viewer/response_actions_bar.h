#pragma once

#include <QWidget>

class QPushButton;
class QToolButton;

namespace vantiro {

/// The row above a response body: Pretty / Raw, line wrapping, and Copy body / Save response.
class ResponseActionsBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseActionsBar)

public:
    explicit ResponseActionsBar(QWidget* parent = nullptr);

    [[nodiscard]] bool isRaw() const;
    [[nodiscard]] bool wraps() const;
    /// Wrapping lays out every line; it is offered only for bodies small enough to do that at once.
    void setWrapAvailable(bool available);

signals:
    void rawToggled(bool raw);
    void wrapToggled(bool wrap);
    void copyRequested();
    void saveRequested();

private:
    QPushButton* m_prettyButton = nullptr;
    QPushButton* m_rawButton = nullptr;
    QPushButton* m_wrapButton = nullptr;
};

} // namespace vantiro
