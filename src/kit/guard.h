#pragma once

#include "data/engine/errors.h"
#include "kit/dialogs.h"

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The standard error report, done once where a handler is connected: an exception leaving
// the handler is shown and the event loop goes on. Qt's own frames are not written for
// exceptions passing through them, so nothing may escape past this point.
template <class F>
void guardedInvoke(F& f) noexcept {
    try {
        f();
    } catch (const Exception& e) {
        Dialogs::reportError(e.message());
    } catch (const std::exception& e) {
        Dialogs::reportError(QString::fromUtf8(e.what()));
    }
}

// Wraps a handler for connect(); the signal's arguments reach it when it takes them.
template <class F>
auto guarded(F&& f) {
    using Fn = std::decay_t<F>;
    return [f = Fn(std::forward<F>(f))](auto&&... args) mutable {
        if constexpr (std::is_invocable_v<Fn&, decltype(args)...>) {
            auto call = [&] { f(std::forward<decltype(args)>(args)...); };
            guardedInvoke(call);
        } else {
            guardedInvoke(f);
        }
    };
}

inline void guardedCall(const std::function<void()>& f) {
    auto call = [&] { f(); };
    guardedInvoke(call);
}
