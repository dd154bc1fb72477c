#pragma once

#include <QMainWindow>

namespace vantiro {

/// The application's one window. Its default size is used until start-up restores the stored geometry;
/// closing it ends the program, even if another top-level window is still open.
class MainWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 800;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override = default;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace vantiro
