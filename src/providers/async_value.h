#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace vantiro {

/// The state of an asynchronous holder: loading, data, or error.
///
/// While loading, the last value stays readable through value(). isRefreshing() says whether subscribers should
/// keep showing it (the holder was invalidated) or show a loading indicator (a holder it derives from reloaded,
/// or nothing was loaded yet).
template <typename T>
class AsyncValue final {
public:
    enum class Kind { Loading, Data, Error };

    [[nodiscard]] static AsyncValue loading() { return AsyncValue(Kind::Loading); }
    [[nodiscard]] static AsyncValue data(T value) {
        AsyncValue state(Kind::Data);
        state.m_value = std::move(value);
        return state;
    }
    [[nodiscard]] static AsyncValue error(std::exception_ptr error) {
        AsyncValue state(Kind::Error);
        state.m_error = std::move(error);
        return state;
    }

    /// This state turned into loading, keeping the last value; `refreshing` only holds when there is one.
    [[nodiscard]] AsyncValue toLoading(bool refreshing) const {
        AsyncValue state(Kind::Loading);
        state.m_value = m_value;
        state.m_refreshing = refreshing && m_value.has_value();
        return state;
    }
    /// An error that keeps the last value readable.
    [[nodiscard]] AsyncValue toError(std::exception_ptr error) const {
        AsyncValue state(Kind::Error);
        state.m_value = m_value;
        state.m_error = std::move(error);
        return state;
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] bool isLoading() const { return m_kind == Kind::Loading; }
    [[nodiscard]] bool hasData() const { return m_kind == Kind::Data; }
    [[nodiscard]] bool hasError() const { return m_kind == Kind::Error; }
    /// Loading after an invalidation with the previous value kept: show that value, not a loading indicator.
    [[nodiscard]] bool isRefreshing() const { return m_kind == Kind::Loading && m_refreshing; }
    /// What a screen should show as loading: nothing loaded yet, or reloading because a source reloaded.
    [[nodiscard]] bool showsLoading() const { return m_kind == Kind::Loading && !m_refreshing; }

    /// The loaded value, or while loading or failed the last one; empty before the first load.
    [[nodiscard]] const std::optional<T>& value() const { return m_value; }
    /// The value to draw: the data, or the previous data while refreshing; nullptr otherwise.
    [[nodiscard]] const T* shownValue() const {
        if ((m_kind == Kind::Data || isRefreshing()) && m_value.has_value()) {
            return &*m_value;
        }
        return nullptr;
    }

    [[nodiscard]] std::exception_ptr error() const { return m_error; }
    /// The error's text (what() of a standard exception), empty without an error.
    [[nodiscard]] QString errorText() const {
        if (!m_error) {
            return {};
        }
        try {
            std::rethrow_exception(m_error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("Unknown error");
        }
    }

private:
    explicit AsyncValue(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_refreshing = false;
};

}  // namespace vantiro
