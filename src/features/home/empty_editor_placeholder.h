#pragma once

#include <QWidget>

class QLabel;

namespace vantiro {

class AppTheme;

// What the work area shows when no request is open: a large muted pointer icon and a hint.
class EmptyEditorPlaceholder final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyEditorPlaceholder)

public:
    explicit EmptyEditorPlaceholder(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    const AppTheme* m_appliedTheme = nullptr;
};

} // namespace vantiro
