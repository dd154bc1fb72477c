#pragma once

#include "execution/script_host.h"

#include <QObject>

class QListWidget;
class QTabWidget;

namespace vantiro {

// The Tests and Console tabs of the response viewer: each test with pass or fail, its name and the assertion's
// message, under a title such as "Tests 3/4" in green or red; and the scripts' log lines and errors with script and
// line, in order. Both show what the scripts of the shown response reported.
class ResponseScriptResults final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponseScriptResults)

public:
    // Adds the two tabs to `tabs`, which owns them.
    explicit ResponseScriptResults(QTabWidget* tabs);

    // Shows a report; null (a response sent without scripts, or none) empties both tabs.
    void show(const ScriptReport* report);

    [[nodiscard]] QListWidget* testsList() const { return m_tests; }
    [[nodiscard]] QListWidget* consoleList() const { return m_console; }

private:
    QTabWidget* m_tabs;
    QListWidget* m_tests = nullptr;
    QListWidget* m_console = nullptr;
};

} // namespace vantiro
