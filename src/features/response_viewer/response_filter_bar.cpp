/*
 * Runs the filter expression over the held response on a worker thread and hands the result back
 * to the UI thread. An edit waits for the pause timer, while setResponse, setExpression and an
 * emptied field go to run() directly. cancel() raises a flag for the worker and bumps
 * m_generation, and the queued result carries the generation it was started with, so onResult can
 * tell a stale one. Callers of run() cancel first, because run() returns before its own cancel
 * when there is nothing to filter.
 */
#include "features/response_viewer/response_filter_bar.h"

#include "core/i18n/tool_texts.h"
#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace vantiro {

ResponseFilterBar::ResponseFilterBar(QWidget* parent) : QWidget(parent) {
    const ToolTexts& texts = ToolTexts::current();
    setObjectName(QStringLiteral("responseFilterBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 6);
    column->setSpacing(2);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("filterLineEdit"));
    m_field->setPlaceholderText(texts.filterHint);
    m_field->setClearButtonEnabled(true);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    m_field->setFont(font);
    column->addWidget(m_field);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("filterErrorLabel"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 12px; }").arg(AppTheme::current().colors().error.name()));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &ResponseFilterBar::run);
    // textEdited comes from the user's edits and not from setText, so a remembered expression is
    // not reported back as edited. Starting a running timer restarts it, so steady typing keeps
    // putting the run off.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        cancel();
        emit expressionEdited(text);
        m_pause.start();
    });
    // The clear button changes the text without an edit.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            cancel();
            // Deleting the last character by hand is also an edit and has started the timer;
            // without the stop, run() would follow a second time.
            m_pause.stop();
            run();
        }
    });
}

ResponseFilterBar::~ResponseFilterBar() {
    cancel();
}

void ResponseFilterBar::setResponse(SharedHttpResponse response) {
    // Setting the same response again leaves a run in progress alone.
    if (response == m_response) {
        return;
    }
    cancel();
    m_response = std::move(response);
    run();
}

void ResponseFilterBar::setExpression(const QString& expression) {
    if (m_field->text() != expression) {
        m_field->setText(expression);
    }
    cancel();
    run();
}

QString ResponseFilterBar::expression() const {
    return m_field->text().trimmed();
}

void ResponseFilterBar::cancel() {
    // The flag stops a worker that is still busy, but a result may already sit in the event queue;
    // the new generation makes onResult drop that one.
    ++m_generation;
    if (m_cancelled) {
        m_cancelled->store(true);
        m_cancelled.reset();
    }
}

void ResponseFilterBar::run() {
    m_pause.stop();
    const QString program = expression();
    // The expression is trimmed, so a field of nothing but spaces counts as empty.
    if (program.isEmpty() || !m_response || !m_response->body) {
        m_errorLabel->hide();
        emit cleared();
        return;
    }
    cancel();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    // Taken after cancel(), which has just changed it: from 4 it goes to 5, the run carries 5, and
    // an edit that moves it to 6 makes the result stale.
    const unsigned generation = m_generation;
    QPointer<ResponseFilterBar> self(this);
    (void)QtConcurrent::run([self, response = m_response, program = program.toStdString(), limits = m_limits,
                             cancelled, generation] {
        // The lambda holds its own copy of the response pointer, so the body outlives a
        // setResponse made meanwhile.
        JqFilter::Result result =
            JqFilter::run(*response->body, program, limits, [&cancelled] { return cancelled->load(); });
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || result.status == JqFilter::Result::Status::cancelled) {
            return;
        }
        // Posted to the application because the bar may be gone by now; the QPointer is tested on
        // the UI thread, where the bar is destroyed.
        QMetaObject::invokeMethod(
            application,
            [self, generation, result = std::move(result)]() mutable {
                if (self) {
                    self->onResult(generation, std::move(result));
                }
            },
            Qt::QueuedConnection);
    });
}

void ResponseFilterBar::onResult(unsigned generation, JqFilter::Result result) {
    if (generation != m_generation) {
        return;
    }
    m_cancelled.reset();
    const ToolTexts& texts = ToolTexts::current();
    using Status = JqFilter::Result::Status;
    switch (result.status) {
    case Status::ok: {
        m_errorLabel->hide();
        auto shown = std::make_shared<HttpResponse>();
        // m_response is still the response that was filtered, since setResponse changes the
        // generation whenever it replaces it.
        shown->statusCode = m_response->statusCode;
        shown->headers = {{"content-type", "application/json"}};
        shown->body = std::move(result.output);
        emit filtered(std::move(shown));
        return;
    }
    case Status::error:
        showError(texts.filterError.arg(QString::fromStdString(result.error)));
        return;
    case Status::timedOut:
        showError(texts.filterTimedOut);
        return;
    case Status::tooLarge:
        showError(texts.filterTooLarge);
        return;
    case Status::cancelled:
        return;
    }
}

void ResponseFilterBar::showError(const QString& text) {
    m_errorLabel->setText(text);
    m_errorLabel->show();
}

} // namespace vantiro
