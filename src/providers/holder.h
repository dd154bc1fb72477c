#pragma once

#include <QObject>

namespace vantiro {

/// Base of every state holder: one observable piece of state living in a ProviderScope.
///
/// Subclasses emit changed() after each change of their state; subscribers read the new state from the holder.
class Holder : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Holder)

public:
    ~Holder() override = default;

    /// True while an asynchronous holder is (re)loading; value holders never load.
    [[nodiscard]] virtual bool isLoading() const { return false; }

    /// Runs the holder's load step again; holders without one ignore it.
    virtual void invalidate() {}

    /// Called by the scope when the last subscription went: the holder stops loading and releases what it
    /// watches at once, though the object itself is deleted later.
    void dispose() {
        m_disposed = true;
        onDisposed();
    }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }

signals:
    void changed();

protected:
    Holder() = default;
    virtual void onDisposed() {}

private:
    bool m_disposed = false;
};

} // namespace vantiro
