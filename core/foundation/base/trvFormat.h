#pragma once

#include <QByteArray>
#include <QString>

#include <tuple>
#include <type_traits>

namespace trv {

namespace detail {

// QString arguments are handed to the printf engine as UTF-8 bytes, which
// QString::asprintf reads back for "%s". The bytes must outlive the call, so
// they are held in a tuple first.
template <typename T> auto FormatHold(const T& value)
{
    if constexpr (std::is_same_v<T, QString>)
        return value.toUtf8();
    else
        return value;
}

template <typename T> auto FormatPass(const T& value)
{
    if constexpr (std::is_same_v<T, QByteArray>)
        return value.constData();
    else
        return value;
}

} // namespace detail

// Formats a fixed pattern of the program ("%s", "%d", "%X", "%.4f") with
// arguments; QString arguments may be given directly for "%s". The pattern
// is always a literal of the code, never outside text.
template <typename... Args> QString Format(const char* pattern, const Args&... args)
{
    auto held = std::make_tuple(detail::FormatHold(args)...);
    return std::apply(
        [pattern](const auto&... h) { return QString::asprintf(pattern, detail::FormatPass(h)...); }, held);
}

} // namespace trv
