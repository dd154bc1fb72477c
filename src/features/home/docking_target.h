#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace vantiro {

/// A place the response panel can be dropped on, shown over the body while its handle is dragged: a tinted box
/// with an icon and a label, highlighted while the pointer is over its place.
class DockingTarget final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DockingTarget)

public:
    static constexpr int kExtent = 120;
    static constexpr int kIconSize = 32;

    DockingTarget(QString iconName, QString label, QWidget* parent = nullptr);

    void setHighlighted(bool highlighted);
    [[nodiscard]] bool isHighlighted() const { return m_highlighted; }
    [[nodiscard]] const QString& label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QString m_label;
    bool m_highlighted = false;
    // 0 plain, 1 highlighted; fill and border follow it.
    double m_emphasis = 0.0;
    QVariantAnimation m_animation;
};

} // namespace vantiro
