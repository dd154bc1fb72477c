#pragma once

#include "providers/environment_list.h"
#include "providers/subscription.h"
#include "runner/collection_runner.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace vantiro {

class ProviderScope;
class ResponseBodyView;
class RunRequestList;
class RunResultModel;
class RunSession;

/// The runner tab of a collection or a folder: how many iterations, the delay between requests, the environment, a
/// data file (CSV or JSON, one iteration per row) and which requests, then Start and Stop. The run goes on a thread
/// of its own; each result appears as it arrives, with a progress bar and running totals, and a click on a result
/// shows its response and tests in the response viewer. Only the last run's results are kept, bodies up to a
/// budget. Environment and collection values that scripts set are stored as a send from the editor stores them,
/// unless the user turns that off; runtime variables live for the run only.
class RunnerScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunnerScreen)

public:
    enum class Scope { folder, collection };
    enum class StopMode { afterInFlight, cancelInFlight };
    /// Response bodies of one run kept for showing, in total; past it, later responses keep only their head.
    static constexpr qint64 kBodyBudgetBytes = qint64(256) * 1024 * 1024;

    RunnerScreen(ProviderScope& scope, QString workspaceId, Scope kind, QString scopeId, QWidget* parent = nullptr);
    // Cancels a run still going; its thread ends on its own and never touches this screen.
    ~RunnerScreen() override;

    [[nodiscard]] Scope kind() const { return m_kind; }
    [[nodiscard]] const QString& scopeId() const { return m_scopeId; }
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] RunResultModel* results() const { return m_results; }
    [[nodiscard]] RunRequestList* requestList() const { return m_requests; }
    [[nodiscard]] ResponseBodyView* responseView() const { return m_responseView; }
    /// The full response kept for a result row (its body may have been left out past the budget).
    [[nodiscard]] SharedHttpResponse responseAt(int row) const;

    /// Reads the collection again (the requests to choose from, in order).
    void reload();
    /// Chooses the data file as the picker would; false, with the reason shown, when it cannot be read.
    bool setDataFile(const QString& path);
    /// Starts a run of the chosen requests; false, with the reason shown, when it cannot start.
    bool start();
    void stop(StopMode mode = StopMode::afterInFlight);

signals:
    /// A run has ended (finished, stopped or failed to start on its thread).
    void runFinished();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Detail {
        SharedHttpResponse response;
        std::shared_ptr<const ScriptReport> report;
        bool bodyDropped = false;
    };

    void buildSetup(QWidget* panel);
    void buildResults(QWidget* panel);
    void applyTheme();
    void refreshEnvironments();
    [[nodiscard]] std::optional<RunPlan> loadPlan();
    void chooseDataFile();
    void showProblem(const QString& text);
    void setRunning(bool running);
    void onIteration(int index, int count);
    void onResult(const RequestResult& result, const SharedHttpResponse& response);
    void onFinished(const RunSummary& summary);
    void storeChanges(const RequestResult& result, ScriptReport& report);
    void showTotals();
    void showDetail(int row);

    ProviderScope& m_scope;
    QString m_workspaceId;
    Scope m_kind;
    QString m_scopeId;
    QString m_collectionId;
    Subscription<EnvironmentList> m_environments;

    // The run now going, if any; shared with its thread.
    std::shared_ptr<RunSession> m_session;
    // Fixed when the run starts.
    std::optional<std::string> m_runEnvironmentId;
    bool m_keepChanges = true;
    int m_expectedRequests = 0;
    QElapsedTimer m_clock;
    int m_testsPassed = 0;
    int m_testsFailed = 0;
    int m_failedRequests = 0;
    qint64 m_bodyBytes = 0;
    std::vector<Detail> m_details;
    QString m_dataPath;
    std::vector<VariableScopes::Values> m_data;

    QLabel* m_titleLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QSplitter* m_splitter = nullptr;
    QSpinBox* m_iterations = nullptr;
    QSpinBox* m_delay = nullptr;
    QComboBox* m_environment = nullptr;
    QLineEdit* m_dataField = nullptr;
    QPushButton* m_chooseData = nullptr;
    QToolButton* m_clearData = nullptr;
    QLabel* m_dataInfo = nullptr;
    QCheckBox* m_bail = nullptr;
    QCheckBox* m_keep = nullptr;
    RunRequestList* m_requests = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;

    QLabel* m_status = nullptr;
    QLabel* m_totalRequests = nullptr;
    QLabel* m_totalPassed = nullptr;
    QLabel* m_totalFailed = nullptr;
    QLabel* m_totalTime = nullptr;
    QProgressBar* m_progress = nullptr;
    RunResultModel* m_results = nullptr;
    QTableView* m_table = nullptr;
    QStackedWidget* m_detail = nullptr;
    QLabel* m_pickLabel = nullptr;
    QWidget* m_detailPage = nullptr;
    QLabel* m_bodyNotKept = nullptr;
    ResponseBodyView* m_responseView = nullptr;
};

} // namespace vantiro
