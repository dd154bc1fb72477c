/*
 * Keeps typed values in a hash and logs the key of each set call. Reads demand the exact stored
 * type and convert nothing, so text "true" does not read as a boolean here.
 */
#include "core/preferences/in_memory_preferences.h"

namespace vantiro {

std::optional<QString> InMemoryPreferences::getString(const QString& key) const {
    // A missing key gives an invalid QVariant, whose type fails the check below just as a wrong
    // type does.
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<bool> InMemoryPreferences::getBool(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::Bool) {
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<double> InMemoryPreferences::getDouble(const QString& key) const {
    const QVariant value = m_values.value(key);
    if (value.typeId() != QMetaType::Double) {
        return std::nullopt;
    }
    return value.toDouble();
}

void InMemoryPreferences::setString(const QString& key, const QString& value) {
    // Replaces any earlier value, even one of another type.
    m_values.insert(key, value);
    m_writes.append(key);
}

void InMemoryPreferences::setBool(const QString& key, bool value) {
    m_values.insert(key, value);
    m_writes.append(key);
}

void InMemoryPreferences::setDouble(const QString& key, double value) {
    m_values.insert(key, value);
    m_writes.append(key);
}

} // namespace vantiro
