#pragma once

#include <QString>
#include <QWidget>

namespace vantiro {

class ScriptCodeEditor;

// The Tests tab: the request's test script.
class TestsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestsTab)

public:
    explicit TestsTab(QWidget* parent = nullptr);

    [[nodiscard]] QString tests() const;
    void setTests(const QString& code);

signals:
    void testsEdited(const QString& code);

private:
    ScriptCodeEditor* m_tests = nullptr;
};

} // namespace vantiro
