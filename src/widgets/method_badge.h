#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

namespace vantiro {

// A small rounded label naming an HTTP method in its method colour, over the same colour at 15 %.
class MethodBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MethodBadge)

public:
    static constexpr int kDefaultFontSize = 10;
    static constexpr int kDefaultHeight = 14;
    static constexpr int kDefaultPadding = 4;

    explicit MethodBadge(const QString& method = QString(), QWidget* parent = nullptr);
    MethodBadge(const QString& method, int fontSize, int height, int horizontalPadding, QWidget* parent = nullptr);

    void setMethod(const QString& method);
    [[nodiscard]] QString method() const { return m_method; }
    // What the badge reads: the method in upper case.
    [[nodiscard]] QString label() const;
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor fillColor() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

    // Shared with the sidebar's row painter, which draws thousands of badges without a widget each.
    static QFont badgeFont(const QFont& base, int fontSize);
    static QSize badgeSize(const QString& method, const QFont& base, int fontSize, int height, int horizontalPadding);
    static void paintBadge(QPainter* painter, const QRect& box, const QString& method, const QFont& base, int fontSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_method;
    int m_fontSize = kDefaultFontSize;
    int m_height = kDefaultHeight;
    int m_padding = kDefaultPadding;
};

} // namespace vantiro
