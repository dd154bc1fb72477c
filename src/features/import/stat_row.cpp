/*
 * Lays out two labels side by side, with the text colour of the first taken from the theme that is
 * current at construction.
 */
#include "features/import/stat_row.h"

#include "core/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantiro {

namespace {

constexpr int kPixelSize = 14;

} // namespace

StatRow::StatRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    const ColorScheme& colors = AppTheme::current().colors();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(12);

    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("statLabel"));
    QFont labelFont = m_label->font();
    labelFont.setPixelSize(kPixelSize);
    m_label->setFont(labelFont);
    QPalette labelPalette = m_label->palette();
    // WindowText is the palette role a QLabel draws its text with.
    labelPalette.setColor(QPalette::WindowText, colors.onSurfaceVariant);
    m_label->setPalette(labelPalette);

    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("statValue"));
    // Starts from the label's font, so both sides share one pixel size and differ only in weight.
    QFont valueFont = labelFont;
    valueFont.setBold(true);
    m_value->setFont(valueFont);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // The stretch gives all spare width to the label, which pushes the value to the right edge.
    layout->addWidget(m_label, 1);
    layout->addWidget(m_value);
}

QString StatRow::label() const {
    return m_label->text();
}

QString StatRow::value() const {
    return m_value->text();
}

} // namespace vantiro
