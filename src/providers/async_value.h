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
template <typename T> class AsyncValue final {
public:
    enum class Kind { Loading, Data, Error };

    [[nodiscard]] static AsyncValue loading() { return AsyncValue(Kind::Loading, std::nullopt, nullptr, false); }
    [[nodiscard]] static AsyncValue data(T value) {
        return AsyncValue(Kind::Data, std::optional<T>(std::move(value)), nullptr, false);
    }
    [[nodiscard]] static AsyncValue error(std::exception_ptr error) {
        return AsyncValue(Kind::Error, std::nullopt, std::move(error), false);
    }

    /// This state turned into loading, keeping the last value; `refreshing` only holds when there is one.
    [[nodiscard]] AsyncValue toLoading(bool refreshing) const {
        return AsyncValue(Kind::Loading, m_value, nullptr, refreshing && m_value.has_value());
    }
    /// An error that keeps the last value readable.
    [[nodiscard]] AsyncValue toError(std::exception_ptr error) const {
        return AsyncValue(Kind::Error, m_value, std::move(error), false);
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
    // Members are only ever constructed, never copy-assigned: some values (ordered maps of const keys) are
    // copyable but not copy-assignable.
    AsyncValue(Kind kind, std::optional<T> value, std::exception_ptr error, bool refreshing)
        : m_kind(kind), m_value(std::move(value)), m_error(std::move(error)), m_refreshing(refreshing) {}

    Kind m_kind;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    bool m_refreshing = false;
};

} // namespace vantiro
