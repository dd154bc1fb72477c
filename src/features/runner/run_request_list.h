#pragma once

#include "runner/run_plan.h"

#include <QWidget>

#include <set>
#include <string>
#include <vector>

class QLabel;
class QToolButton;
class QTreeWidget;

namespace vantiro {

/// The runner's choice of requests: every request of the run in order, each with a check box, its method, name and
/// folder path; all chosen at first, "All" and "None" to choose at once, and a count of those chosen.
class RunRequestList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunRequestList)

public:
    explicit RunRequestList(QWidget* parent = nullptr);

    /// Shows these requests; one the user had left out before stays left out, new ones are chosen.
    void setItems(const std::vector<RunItem>& items);
    /// The ids of the chosen requests.
    [[nodiscard]] std::set<std::string> chosenIds() const;
    [[nodiscard]] int chosenCount() const;
    [[nodiscard]] int itemCount() const;
    void setAllChosen(bool chosen);
    /// Locks the choice while a run goes.
    void setEditable(bool editable);

    [[nodiscard]] QTreeWidget* tree() const { return m_tree; }
    void applyTheme();

signals:
    void choiceChanged();

private:
    void showCount();

    QLabel* m_countLabel = nullptr;
    QToolButton* m_allButton = nullptr;
    QToolButton* m_noneButton = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_emptyLabel = nullptr;
    std::set<std::string> m_leftOut;
    bool m_filling = false;
};

} // namespace vantiro
