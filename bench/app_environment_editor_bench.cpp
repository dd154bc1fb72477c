// How the environment editor copes with a large workspace: 20 environments and 2,000 variables (40,000 values).
// Measures opening the environments tab until its rows are painted, switching the active environment until
// every row shows the newly active environment's value, and one keystroke in a value field until it is
// repainted. Runs offscreen.
#include "core/di/app_context.h"
#include "core/preferences/in_memory_preferences.h"
#include "data/database/database_manager.h"
#include "domain/repositories/environment_repository.h"
#include "domain/repositories/workspace_repository.h"
#include "features/environments/environment_editor_screen.h"
#include "features/environments/environment_list_panel.h"
#include "features/environments/variable_list_model.h"
#include "features/environments/variable_list_view.h"
#include "features/environments/variables_panel.h"
#include "providers/provider_scope.h"
#include "support/offscreen_app_bench.h"
#include "widgets/persistent_text_field.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantiro;

constexpr int kEnvironments = 20;
constexpr int kVariables = 2000;

struct Fixture {
    QTemporaryDir dir;
    InMemoryPreferences preferences;
    std::unique_ptr<ProviderScope> scope;
    QString workspaceId;
    std::vector<Environment> environments;
    std::vector<EnvironmentVariable> variables;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

std::string valueText(int variable, int environment) {
    return "https://service-" + std::to_string(variable) + ".env-" + std::to_string(environment) + ".example.test";
}

void seed() {
    Fixture& f = fixture();
    AppContext& context = AppContext::initialize(std::filesystem::path(f.dir.path().toStdString()) / "support");
    const Workspace workspace = Workspace::create("Bench");
    context.workspaceRepository().save(workspace);
    f.workspaceId = QString::fromStdString(workspace.id);
    EnvironmentRepository& repository = context.environmentRepository();
    context.databaseManager().transaction([&] {
        for (int e = 0; e < kEnvironments; ++e) {
            Environment environment = Environment::create(workspace.id, "Environment " + std::to_string(100 + e));
            repository.save(environment);
            f.environments.push_back(environment);
        }
        for (int v = 0; v < kVariables; ++v) {
            EnvironmentVariable variable = EnvironmentVariable::create(workspace.id, "variable_" + std::to_string(v));
            variable.sortOrder = v;
            repository.saveVariable(variable);
            f.variables.push_back(variable);
            for (int e = 0; e < kEnvironments; ++e) {
                repository.upsertVariableValue(EnvironmentVariableValue::create(
                    variable.id, f.environments[size_t(e)].id, valueText(v, e), v % 10 == 0));
            }
        }
    });
    repository.setActive(workspace.id, f.environments.front().id);
    f.scope = std::make_unique<ProviderScope>();
    f.scope->provide<Preferences>(f.preferences);
}

QString shownText(EnvironmentEditorScreen* screen, int row) {
    const VariableListModel::Row* shown = screen->variablesPanel()->model()->rowAt(row);
    return shown == nullptr ? QString() : shown->text;
}

bool showsEnvironment(EnvironmentEditorScreen* screen, int environment) {
    VariablesPanel* panel = screen->variablesPanel();
    return panel->listView()->isVisible() && panel->model()->rowCount() == kVariables &&
           shownText(screen, 0) == QString::fromStdString(valueText(0, environment)) &&
           shownText(screen, kVariables - 1) == QString::fromStdString(valueText(kVariables - 1, environment));
}

std::unique_ptr<EnvironmentEditorScreen> openScreen() {
    auto screen = std::make_unique<EnvironmentEditorScreen>(*fixture().scope, fixture().workspaceId);
    screen->resize(1100, 800);
    screen->show();
    return screen;
}

void closeScreen(std::unique_ptr<EnvironmentEditorScreen>& screen) {
    screen.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int activeIndex() {
    const auto active =
        AppContext::instance().environmentRepository().getActiveByWorkspaceId(fixture().workspaceId.toStdString());
    for (size_t e = 0; e < fixture().environments.size(); ++e) {
        if (active && active->id == fixture().environments[e].id) {
            return int(e);
        }
    }
    return -1;
}

// From creating the tab's content to its rows loaded, laid out and painted.
void BM_OpenEnvironmentsTab(benchmark::State& state) {
    const int active = activeIndex();
    for (auto _ : state) {
        std::unique_ptr<EnvironmentEditorScreen> screen = openScreen();
        EnvironmentEditorScreen* raw = screen.get();
        if (!processUntil([raw, active] { return showsEnvironment(raw, active); })) {
            state.SkipWithError("the variables did not load");
        }
        raw->repaint();
        state.PauseTiming();
        closeScreen(screen);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEnvironmentsTab)->Unit(benchmark::kMillisecond);

// From "Set Active" on another environment's card to every row showing that environment's value, painted.
void BM_SwitchActiveEnvironment(benchmark::State& state) {
    std::unique_ptr<EnvironmentEditorScreen> screen = openScreen();
    EnvironmentEditorScreen* raw = screen.get();
    int active = activeIndex();
    processUntil([raw, active] { return showsEnvironment(raw, active); });
    for (auto _ : state) {
        const int next = (active + 1) % kEnvironments;
        raw->environmentListPanel()->runAction(fixture().environments[size_t(next)],
                                               EnvironmentListPanel::kActivateAction);
        if (!processUntil([raw, next] { return showsEnvironment(raw, next); })) {
            state.SkipWithError("the values did not switch");
        }
        raw->repaint();
        active = next;
    }
    closeScreen(screen);
}
BENCHMARK(BM_SwitchActiveEnvironment)->Unit(benchmark::kMillisecond);

void sendKey(QWidget* target, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

// One keystroke in a value field of the middle row: the key handled, the row's text and pending save updated,
// the field repainted. Typing and erasing alternate so the text stays the same length.
void BM_KeystrokeToRepaint(benchmark::State& state) {
    std::unique_ptr<EnvironmentEditorScreen> screen = openScreen();
    EnvironmentEditorScreen* raw = screen.get();
    const int active = activeIndex();
    processUntil([raw, active] { return showsEnvironment(raw, active); });
    VariableListView* view = raw->variablesPanel()->listView();
    PersistentTextField* field = view->openField(QString::fromStdString(fixture().variables[kVariables / 2].id));
    if (field == nullptr) {
        state.SkipWithError("no value field opened");
        return;
    }
    field->end(false);
    bool type = true;
    for (auto _ : state) {
        if (type) {
            sendKey(field, Qt::Key_X, QStringLiteral("x"));
        } else {
            sendKey(field, Qt::Key_Backspace, QString());
        }
        type = !type;
        field->repaint();
    }
    closeScreen(screen);
}
BENCHMARK(BM_KeystrokeToRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return vantiro::runOffscreenBenchmarks(argc, argv, seed, [] { fixture().scope.reset(); });
}
