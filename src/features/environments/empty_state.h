#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vantiro {

/// A centred message of an empty or unavailable panel: an optional large icon at 30 % opacity, a text, and an
/// optional tonal button with a plus icon.
class EmptyState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    explicit EmptyState(QWidget* parent = nullptr);

    /// An empty `iconName` shows no icon and an empty `buttonText` no button.
    void show(const QString& iconName, int iconSize, const QString& text, const QString& buttonText = QString());

    [[nodiscard]] QString text() const;
    [[nodiscard]] QString iconName() const { return m_iconName; }
    [[nodiscard]] QPushButton* button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTheme();

    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_button = nullptr;
    QString m_iconName;
    int m_iconSize = 0;
};

} // namespace vantiro
