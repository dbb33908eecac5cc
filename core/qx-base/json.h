#pragma once

#include <map>
#include <tuple>

#include "qx-base/json_codec.h"

// A record is a struct with one table of its members:
//
//     struct ServerRecord {
//       std::string url;
//       std::vector<std::string> pins;
//
//       static constexpr auto json_record() {
//         return json::record("ServerRecord", json::member("url", &ServerRecord::url),
//                             json::member("pins", &ServerRecord::pins).or_default());
//       }
//     };
//
// It is written as an object in table order. It is read from an object, whose unknown members are
// skipped, or from an array in table order. A member is required unless it is a `std::optional`
// or its row says otherwise. `json::member<Form>` picks a form other than the type's usual one.

namespace tindrell::json {

/// Members that this version does not know, by name, each as compact JSON text.
using UnknownMembers = std::map<std::string, std::string>;

template <class Form, class Owner, class T>
struct Member {
  std::string_view name;
  T Owner::* field;
  bool required = !requires(T value) { value.has_value(); };
  bool omitted_when_empty = false;

  /// May be missing, which leaves the struct's default in place.
  constexpr Member or_default() const { return {name, field, false, false}; }
  /// May be missing, and is not written when it is none or empty.
  constexpr Member omit_empty() const { return {name, field, false, true}; }

  Parsed<void> read(Reader& in, Owner& owner) const { return Form::read(in, owner.*field); }

  void write(Writer& out, const Owner& owner) const {
    const T& value = owner.*field;
    if constexpr (requires { value.has_value(); }) {
      if (omitted_when_empty && !value.has_value()) return;
    } else if constexpr (requires { value.empty(); }) {
      if (omitted_when_empty && value.empty()) return;
    }
    out.key(name);
    Form::write(out, value);
  }
};

template <class Form = void, class Owner, class T>
constexpr auto member(std::string_view name, T Owner::* field) {
  return Member<std::conditional_t<std::is_void_v<Form>, Codec<T>, Form>, Owner, T>{name, field};
}

namespace detail {

/// A record's table without its types, so that the reading rules are compiled once.
struct Slot {
  std::string_view name;
  bool required;
  Parsed<void> (*read)(Reader& in, void* record);
};

Parsed<void> read_record(Reader& in, std::string_view name, std::span<const Slot> slots,
                         void* record, UnknownMembers* unknown);

}  // namespace detail

template <class Owner, class... Members>
struct Record {
  std::string_view name;
  std::tuple<Members...> members;
  UnknownMembers Owner::* unknown = nullptr;

  /// Keeps unknown members in `field` and writes them back last. Such a record has no array form.
  constexpr Record keeping(UnknownMembers Owner::* field) const { return {name, members, field}; }
  constexpr bool keeps_unknown() const { return unknown != nullptr; }
};

template <class Owner, class... Forms, class... Ts>
constexpr auto record(std::string_view name, Member<Forms, Owner, Ts>... members) {
  static_assert(sizeof...(members) <= 64, "one bit per member tracks which have been read");
  return Record<Owner, Member<Forms, Owner, Ts>...>{name, {members...}};
}

template <class T>
  requires requires { T::json_record(); }
struct Codec<T> {
  static Parsed<void> read(Reader& in, T& value) {
    static constexpr auto kSlots = slots(std::make_index_sequence<kCount>());
    UnknownMembers* unknown = nullptr;
    if constexpr (kRecord.keeps_unknown()) unknown = &(value.*kRecord.unknown);
    return detail::read_record(in, kRecord.name, kSlots, &value, unknown);
  }

  static void write(Writer& out, const T& value) {
    out.begin_object();
    std::apply([&](const auto&... each) { (each.write(out, value), ...); }, kRecord.members);
    if constexpr (kRecord.keeps_unknown()) {
      for (const auto& [name, text] : value.*kRecord.unknown) {
        out.key(name);
        out.raw(text);
      }
    }
    out.end_object();
  }

 private:
  static constexpr auto kRecord = T::json_record();
  static constexpr size_t kCount = std::tuple_size_v<decltype(kRecord.members)>;

  template <size_t index>
  static Parsed<void> read_member(Reader& in, void* value) {
    return std::get<index>(kRecord.members).read(in, *static_cast<T*>(value));
  }

  template <size_t... index>
  static constexpr std::array<detail::Slot, kCount> slots(std::index_sequence<index...> /*all*/) {
    return {{{std::get<index>(kRecord.members).name, std::get<index>(kRecord.members).required,
              &read_member<index>}...}};
  }
};

/// Reads a text that holds one `T` and nothing else.
template <class T>
Parsed<T> read(std::string_view text) {
  Reader in(text);
  Parsed<T> value(std::in_place);
  TRY(Codec<T>::read(in, *value));
  TRY(in.finish());
  return value;
}

/// For values that hold secrets.
template <class T>
SecretText write_secret(const T& value, Layout layout = Layout::Compact) {
  Writer out(layout);
  Codec<T>::write(out, value);
  return out.take();
}

template <class T>
std::string write(const T& value, Layout layout = Layout::Compact) {
  return std::string(write_secret(value, layout).view());
}

}  // namespace tindrell::json
