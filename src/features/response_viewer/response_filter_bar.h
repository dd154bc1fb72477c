#pragma once

#include "core/utils/jq_filter.h"
#include "services/http_response.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QLineEdit;

namespace vantiro {

/// The jq filter field under a JSON body. Each edit cancels the run in progress and, after a short pause, runs
/// the expression over the body on a worker thread (in a child process, with time, memory and output limits);
/// the result is handed over as a response of its own to show, formatted and highlighted, an error is shown
/// under the field, and clearing the field brings the whole body back.
class ResponseFilterBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseFilterBar)

public:
    static constexpr int kPauseMs = 150;

    explicit ResponseFilterBar(QWidget* parent = nullptr);
    ~ResponseFilterBar() override;

    /// The response to filter; the expression in the field runs on it at once.
    void setResponse(SharedHttpResponse response);
    /// Puts an expression in the field (a remembered one) and runs it.
    void setExpression(const QString& expression);
    [[nodiscard]] QString expression() const;
    void setLimits(JqFilter::Limits limits) { m_limits = limits; }

    [[nodiscard]] QLineEdit* field() const { return m_field; }
    [[nodiscard]] QLabel* errorLabel() const { return m_errorLabel; }
    [[nodiscard]] bool isRunning() const { return m_cancelled != nullptr; }

signals:
    /// The result to show in place of the body.
    void filtered(SharedHttpResponse result);
    /// The field is empty (or the filter failed): show the body itself.
    void cleared();
    /// The user changed the expression.
    void expressionEdited(const QString& expression);

private:
    void run();
    void cancel();
    void onResult(unsigned generation, JqFilter::Result result);
    void showError(const QString& text);

    QLineEdit* m_field = nullptr;
    QLabel* m_errorLabel = nullptr;
    QTimer m_pause;
    SharedHttpResponse m_response;
    JqFilter::Limits m_limits;
    unsigned m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace vantiro
