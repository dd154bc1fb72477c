#pragma once

#include <QListView>
#include <QString>

namespace vantiro {

class PersistentTextField;
class VariableListModel;
class VariableRowDelegate;

/// The list of variable rows. A click on a row's value field opens its PersistentTextField with the cursor where
/// the click was; a click on its cross asks for the variable's deletion.
class VariableListView final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VariableListView)

public:
    explicit VariableListView(VariableListModel* model, QWidget* parent = nullptr);

    [[nodiscard]] VariableListModel* variableModel() const { return m_model; }
    /// Opens the value field of the variable's row (scrolling to it) and gives it the focus; nullptr if no row.
    PersistentTextField* openField(const QString& variableId);
    /// The open value field of the variable's row, if any.
    [[nodiscard]] PersistentTextField* openFieldFor(const QString& variableId) const;
    /// The centre of the variable's cross in viewport coordinates (invalid when the row is not laid out).
    [[nodiscard]] QPoint crossCenter(const QString& variableId) const;
    [[nodiscard]] QPoint fieldCenter(const QString& variableId) const;

signals:
    void deleteRequested(const QString& variableId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHoveredCross(int row);

    VariableListModel* m_model;
    VariableRowDelegate* m_delegate;
    int m_pressedCrossRow = -1;
    int m_hoveredCrossRow = -1;
};

} // namespace vantiro
