#pragma once

#include <gio/gio.h>

#include <functional>
#include <string_view>

#include "qx-base/handle.h"

namespace tindrell::platform {

/// Owns one reference to a GObject.
template <class T>
using Object = Handle<T, g_object_unref>;
using Variant = Handle<GVariant, g_variant_unref>;

template <class T>
Object<T> retain(T* object) {
  return Object<T>(static_cast<T*>(g_object_ref_sink(object)));
}

/// Null reads as empty.
inline std::string_view text_or_empty(const char* text) {
  return text ? text : "";
}

namespace detail {
template <class R, class... Args>
void connect(void* object, const char* signal, std::function<R(Args...)> handler) {
  using Handler = decltype(handler);
  using Returned = std::conditional_t<std::is_same_v<R, bool>, gboolean, R>;
  const auto call =
      +[](Args... args, void* data) -> Returned { return (*static_cast<Handler*>(data))(args...); };
  const auto release = +[](void* data, GClosure*) { delete static_cast<Handler*>(data); };
  g_signal_connect_data(object, signal, G_CALLBACK(call), new Handler(std::move(handler)), release,
                        G_CONNECT_DEFAULT);
}
}  // namespace detail

/// Connects a lambda, which lives until `object` is destroyed. It must list every parameter of the
/// signal, the object first, but not the user data.
template <class Handler>
void on_signal(void* object, const char* signal, Handler handler) {
  detail::connect(object, signal, std::function(std::move(handler)));
}

}  // namespace tindrell::platform
