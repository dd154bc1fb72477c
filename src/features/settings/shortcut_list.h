#pragma once

#include <QWidget>

namespace vantiro {

/// The settings screen's list of keyboard shortcuts: the keys in the platform's notation beside what they do,
/// in the interface language.
class ShortcutList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutList)

public:
    explicit ShortcutList(QWidget* parent = nullptr);
};

} // namespace vantiro
