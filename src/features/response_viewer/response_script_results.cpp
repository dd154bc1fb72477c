/*
 * Turns a script report into rows of two lists, one for test outcomes and one for console output.
 * The constructor creates the lists, adds them as tabs and runs the same show that later reports
 * go through, with null, so the empty state is built in one place. Each show starts from cleared
 * lists, and the rows keep the texts and colours of the language and theme current at that call
 * until the next one.
 */
#include "features/response_viewer/response_script_results.h"

#include "core/i18n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/response_viewer/response_status.h"

#include <QFontDatabase>
#include <QListWidget>
#include <QTabBar>
#include <QTabWidget>

namespace vantiro {
namespace {

// Word wrap keeps long messages within the list's width, and extended selection lets several rows
// be marked together.
QListWidget* resultList(const QString& objectName, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setWordWrap(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    list->setFont(font);
    return list;
}

QString place(const std::string& script, const std::optional<int>& line) {
    QString text = QString::fromStdString(script);
    if (line) {
        text += u':' + QString::number(*line);
    }
    return text;
}

} // namespace

ResponseScriptResults::ResponseScriptResults(QTabWidget* tabs) : QObject(tabs), m_tabs(tabs) {
    const AppLocalizations& texts = AppLocalizations::current();
    m_tests = resultList(QStringLiteral("testResultsListWidget"), tabs);
    m_console = resultList(QStringLiteral("consoleListWidget"), tabs);
    tabs->addTab(m_tests, texts.testsTab());
    tabs->addTab(m_console, texts.consoleTab());
    // Has to follow both addTab calls, because show finds the tabs with indexOf, which returns -1
    // for a widget not yet added.
    show(nullptr);
}

void ResponseScriptResults::show(const ScriptReport* report) {
    const AppLocalizations& texts = AppLocalizations::current();
    const ColorScheme& colors = AppTheme::current().colors();
    m_tests->clear();
    m_console->clear();
    // Looked up on each call, so the right titles change even if tabs were inserted or moved
    // since.
    const int testsIndex = m_tabs->indexOf(m_tests);
    const int consoleIndex = m_tabs->indexOf(m_console);
    if (report == nullptr || report->tests.empty()) {
        m_tabs->setTabText(testsIndex, texts.testsTab());
        // An invalid colour puts the title back to the tab bar's default, undoing the green or red
        // of an earlier report.
        m_tabs->tabBar()->setTabTextColor(testsIndex, QColor());
        auto* empty = new QListWidgetItem(texts.noTestsRan(), m_tests);
        empty->setFlags(Qt::NoItemFlags);
    } else {
        const int passed = report->passedTests();
        const int total = static_cast<int>(report->tests.size());
        m_tabs->setTabText(testsIndex, texts.testsTabWithCount(passed, total));
        // Green only when all tests passed: 4 of 4 is green, 3 of 4 takes the error colour.
        m_tabs->tabBar()->setTabTextColor(testsIndex, passed == total ? ResponseStatus::color(200) : colors.error);
        for (const TestResult& test : report->tests) {
            QString text = (test.passed ? texts.testPassed() : texts.testFailed()) + u"  " +
                           QString::fromStdString(test.name);
            // The message goes on an indented second line of the same row, so one test stays one
            // item.
            if (!test.passed && !test.message.empty()) {
                text += u"\n      " + QString::fromStdString(test.message);
            }
            auto* item = new QListWidgetItem(text, m_tests);
            item->setForeground(test.passed ? ResponseStatus::color(200) : colors.error);
            item->setToolTip(QString::fromStdString(test.script));
        }
    }
    m_tabs->setTabText(consoleIndex, texts.consoleTab());
    if (report == nullptr || report->console.empty()) {
        auto* empty = new QListWidgetItem(texts.consoleEmpty(), m_console);
        empty->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const ConsoleEntry& entry : report->console) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.text), m_console);
        item->setToolTip(place(entry.script, entry.line));
        // Without a script name there is nothing to put after the dash, so the text stays as
        // logged.
        if (!entry.script.empty()) {
            item->setText(item->text() + u"    — " + place(entry.script, entry.line));
        }
        if (entry.level == ConsoleEntry::Level::error) {
            item->setForeground(colors.error);
        } else if (entry.level == ConsoleEntry::Level::warn) {
            item->setForeground(colors.tertiary);
        }
    }
}

} // namespace vantiro
