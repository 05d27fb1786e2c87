#pragma once

namespace veltrane::settings_window {

// One visitor of a std::variant made of a lambda per alternative.
template <class... Visitors> struct Overloaded : Visitors... { using Visitors::operator()...; };
// Clang 14 does not deduce an aggregate's arguments by itself.
template <class... Visitors> Overloaded(Visitors...) -> Overloaded<Visitors...>;

} // namespace veltrane::settings_window
