#pragma once

#include "domain/entities/http_method.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace vantiro {

// The request editor's method choice: the current method as a badge in a field-like box, opening a menu of the
// nine methods, each drawn as its badge.
class MethodSelector final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MethodSelector)

public:
    static constexpr int kBadgeFontSize = 11;
    static constexpr int kBadgeHeight = 22;
    static constexpr int kBadgePadding = 8;

    explicit MethodSelector(QWidget* parent = nullptr);

    void setMethod(HttpMethod method);
    [[nodiscard]] HttpMethod method() const { return m_method; }
    // The open menu, if any (tests choose from it).
    [[nodiscard]] QMenu* menu() const { return m_menu; }
    // Opens the menu below the selector.
    void openMenu();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user chose a method other than the current one.
    void methodChosen(vantiro::HttpMethod method);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    HttpMethod m_method = HttpMethod::get;
    bool m_hovered = false;
    QPointer<QMenu> m_menu;
};

} // namespace vantiro
