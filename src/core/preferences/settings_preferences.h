#pragma once

#include "core/preferences/preferences.h"

#include <QSettings>

namespace vantiro {

/// Preferences kept by QSettings: the platform's native store for the application, or an INI file.
class SettingsPreferences final : public Preferences {
public:
    /// The application's native store (organisation and application name "Vantiro").
    SettingsPreferences();
    /// An INI file at `path` (tests, or a portable installation).
    explicit SettingsPreferences(const QString& path);

    [[nodiscard]] std::optional<QString> getString(const QString& key) const override;
    [[nodiscard]] std::optional<bool> getBool(const QString& key) const override;
    [[nodiscard]] std::optional<double> getDouble(const QString& key) const override;

    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setDouble(const QString& key, double value) override;

    /// Writes pending changes to disk now (QSettings otherwise writes from the event loop and on destruction).
    void sync();

private:
    mutable QSettings m_settings;
};

} // namespace vantiro
