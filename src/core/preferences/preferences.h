#pragma once

#include <QString>

#include <optional>

namespace vantiro {

/// The key-value store of the few settings kept between runs (language, last workspace, window geometry,
/// response panel place and size). A missing key, or a value of another type, reads as nothing; reads never throw.
class Preferences {
public:
    Preferences() = default;
    virtual ~Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    Preferences(Preferences&&) = delete;
    Preferences& operator=(Preferences&&) = delete;

    [[nodiscard]] virtual std::optional<QString> getString(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<bool> getBool(const QString& key) const = 0;
    [[nodiscard]] virtual std::optional<double> getDouble(const QString& key) const = 0;

    virtual void setString(const QString& key, const QString& value) = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setDouble(const QString& key, double value) = 0;
};

} // namespace vantiro
