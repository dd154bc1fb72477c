#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantiro {

/// A modal dialog to paste a curl command into: Create hands the text to the handler, which throws when the
/// command cannot be used; the dialog then stays open with the reason under the field.
class CurlCommandDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CurlCommandDialog)

public:
    using CreateHandler = std::function<void(const QString& command)>;

    explicit CurlCommandDialog(CreateHandler handler, QWidget* parent = nullptr);

    [[nodiscard]] QPlainTextEdit* field() const { return m_field; }
    [[nodiscard]] QLabel* errorLabel() const { return m_errorLabel; }
    void create();

private:
    CreateHandler m_handler;
    QPlainTextEdit* m_field = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace vantiro
