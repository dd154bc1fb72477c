#pragma once

#include <QApplication>

namespace vantiro {

/// The Qt application object. Errors escaping an event handler or a slot are reported by
/// UnhandledErrorHandler and the event loop carries on, instead of the process being terminated.
class VantiroApplication final : public QApplication {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VantiroApplication)

public:
    /// Sets the organisation and application names that locate the preferences and the data directory.
    VantiroApplication(int& argc, char** argv);
    ~VantiroApplication() override = default;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vantiro
