#pragma once

#include "core/Messages.h"

#include <cstddef>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orv::ui {

// Shows what stopped a window command: a database error with its own text,
// anything else as an unexpected error.  The busy window goes first, so the
// message is not hidden behind it.
void commandFailed(MessagePort& port, const std::exception& error);
void commandFailed(MessagePort& port);

// Runs one window command (a click, a key, an action, a dialog's OK).  An
// error ends the command there and is shown through the port; the window
// stays open for the next command.  Nothing may leave a slot: Qt's event
// dispatch cannot carry an exception.  The logic's own scope guards have
// rolled back its transaction and cleared its running flags by the time the
// message shows.
template <class F> void runCommand(MessagePort& port, F&& command) noexcept {
    try {
        std::forward<F>(command)();
    } catch (const std::exception& e) {
        commandFailed(port, e);
    } catch (...) {
        commandFailed(port);
    }
}

namespace detail {

template <class F, class Tuple, class Indexes> struct TakesLeading;
template <class F, class Tuple, std::size_t... I>
struct TakesLeading<F, Tuple, std::index_sequence<I...>>
    : std::is_invocable<F&, std::tuple_element_t<I, Tuple>...> {};

// Calls f with as many of the leading arguments as it takes, as Qt does.
template <class F, class Tuple, std::size_t N = std::tuple_size_v<Tuple>>
void callLeading(F& f, Tuple& args) {
    if constexpr (TakesLeading<F, Tuple, std::make_index_sequence<N>>::value)
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            f(std::get<I>(args)...);
        }
    (std::make_index_sequence<N>{});
    else {
        static_assert(N > 0, "the command takes none of the signal's arguments");
        callLeading<F, Tuple, N - 1>(f, args);
    }
}

} // namespace detail

// A slot that runs command through runCommand.  The command takes the
// signal's leading arguments, or none.
template <class F> auto guarded(MessagePort& port, F command) {
    return [&port, command = std::move(command)](auto&&... args) -> void {
        runCommand(port, [&] {
            std::tuple<decltype(args)...> all(std::forward<decltype(args)>(args)...);
            detail::callLeading(command, all);
        });
    };
}

} // namespace orv::ui
