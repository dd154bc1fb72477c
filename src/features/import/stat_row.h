#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace vantiro {

/// One count of the import preview: the label at the left and the value in bold at the right.
class StatRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatRow)

public:
    StatRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    [[nodiscard]] QString label() const;
    [[nodiscard]] QString value() const;

private:
    QLabel* m_label = nullptr;
    QLabel* m_value = nullptr;
};

} // namespace vantiro
