#include "core/preferences/settings_preferences.h"

namespace vantiro {

// Text-based stores (INI files, and the Linux native store, which is one) give every value back as text, so
// reads accept the text form of a boolean or number as well as the typed value.

SettingsPreferences::SettingsPreferences()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantiro"), QStringLiteral("Vantiro")) {}

SettingsPreferences::SettingsPreferences(const QString& path) : m_settings(path, QSettings::IniFormat) {}

std::optional<QString> SettingsPreferences::getString(const QString& key) const {
    const QVariant value = m_settings.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> SettingsPreferences::getBool(const QString& key) const {
    const QVariant value = m_settings.value(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true") {
            return true;
        }
        if (text == u"false") {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<double> SettingsPreferences::getDouble(const QString& key) const {
    const QVariant value = m_settings.value(key);
    if (!value.isValid() || value.typeId() == QMetaType::Bool) {
        return std::nullopt;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

void SettingsPreferences::setString(const QString& key, const QString& value) {
    m_settings.setValue(key, value);
}

void SettingsPreferences::setBool(const QString& key, bool value) {
    m_settings.setValue(key, value);
}

void SettingsPreferences::setDouble(const QString& key, double value) {
    m_settings.setValue(key, value);
}

void SettingsPreferences::sync() {
    m_settings.sync();
}

} // namespace vantiro
