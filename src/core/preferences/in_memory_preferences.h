#pragma once

#include "core/preferences/preferences.h"

#include <QHash>
#include <QVariant>

namespace vantiro {

/// Preferences held in memory only: for tests and benchmarks, which must not touch the user's settings.
/// Records every write in order so a test can check which keys were written.
class InMemoryPreferences final : public Preferences {
public:
    [[nodiscard]] std::optional<QString> getString(const QString& key) const override;
    [[nodiscard]] std::optional<bool> getBool(const QString& key) const override;
    [[nodiscard]] std::optional<double> getDouble(const QString& key) const override;

    void setString(const QString& key, const QString& value) override;
    void setBool(const QString& key, bool value) override;
    void setDouble(const QString& key, double value) override;

    [[nodiscard]] bool contains(const QString& key) const { return m_values.contains(key); }
    void remove(const QString& key) { m_values.remove(key); }
    /// The keys written so far, in order, one entry per write.
    [[nodiscard]] const QStringList& writes() const { return m_writes; }
    void clearWrites() { m_writes.clear(); }

private:
    QHash<QString, QVariant> m_values;
    QStringList m_writes;
};

} // namespace vantiro
