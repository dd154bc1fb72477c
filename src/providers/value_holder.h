#pragma once

#include "providers/holder.h"

#include <utility>

namespace vantiro {

/// A holder of one value. Every setState() notifies the subscribers, even with an equal value: a holder whose
/// state is a new copy with nothing changed still tells its watchers (they compare if they care).
template <typename T> class ValueHolder : public Holder {
public:
    [[nodiscard]] const T& state() const { return m_state; }

protected:
    explicit ValueHolder(T initial) : m_state(std::move(initial)) {}

    void setState(T value) {
        m_state = std::move(value);
        emit changed();
    }

private:
    T m_state;
};

} // namespace vantiro
