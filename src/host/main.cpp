#include "app/app_startup.h"
#include "app/vantiro_app.h"
#include "app/vantiro_application.h"
#include "core/preferences/settings_preferences.h"
#include "host/main_window.h"
#include "providers/provider_scope.h"

#include <memory>

int main(int argc, char** argv) {
    vantiro::VantiroApplication application(argc, argv);
    vantiro::SettingsPreferences preferences;
    // Declared before the window: the screens in it hold subscriptions to the scope until they are destroyed.
    vantiro::ProviderScope scope;
    std::unique_ptr<vantiro::VantiroApp> app;
    vantiro::MainWindow window;

    app = vantiro::AppStartup::run(window, scope, preferences, vantiro::AppStartup::defaultApplicationSupportDir());
    window.show();
    return application.exec();
}
