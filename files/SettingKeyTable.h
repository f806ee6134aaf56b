#pragma once
// The key tables of the settings text: each section's keys are declared once,
// as rows of name, form and the way to the field, and the block readers and
// writers both walk the rows. A row's form decides how its value is parsed
// and written; its Apply puts a parsed value into the target, its Fetch takes
// the value to write (a row without Fetch is an older key that is only read),
// and When, where set, says whether the writer writes the key at all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CSettingTextWriter;

enum class SettingForm {
  Flag,       // "1" or "0"; anything but the integer 1 reads as off
  Int,        // "%d"
  Long,       // "%ld"
  Real,       // "%e" or "%f" by size
  ExactReal,  // the shortest text that reads back to the same double
  Pair,       // "%f %f"
  Triple,     // "%f %f %f"
  Quad,       // "%f %f %f %f"
  IntPair,    // "%d %d"
  Text,       // as it stands
  IntList,    // integers separated by one blank, read by atoi rules
};

// A key's value once parsed: the part its form uses.
struct SettingValue {
  bool Flag = false;
  int32_t Int[2] = {0, 0};
  double Real[4] = {0.0, 0.0, 0.0, 0.0};
  std::string Text;
  std::vector<int32_t> List;
};

// Parses a value of `form`. False when it gives nothing to apply (an empty
// value, too few tokens, a real that is not finite); a token that is no
// number throws SettingValueError.
bool ParseSettingValue(SettingForm form, std::string_view text, SettingValue& out);
// Appends the key line of a value of `form`.
void AddSettingLine(CSettingTextWriter& writer, const std::string& key, SettingForm form, const SettingValue& value);

// One key of a section read into a T and written from an S (the same type
// unless the target is a set of pointers).
template <class T, class S = T>
struct SettingKey {
  const char* Name;
  SettingForm Form;
  void (*Apply)(T& target, const SettingValue& value);
  void (*Fetch)(const S& source, SettingValue& value);
  bool (*When)(const S& source) = nullptr;
};

// The row of `key`; null when the table has none.
template <class T, class S, size_t N>
const SettingKey<T, S>* FindSettingKey(const SettingKey<T, S> (&keys)[N], const std::string& key) {
  for (const SettingKey<T, S>& k : keys)
    if (key == k.Name) return &k;
  return nullptr;
}

// Reads one key line into `target`; false when the table has no such key.
template <class T, class S, size_t N>
bool ReadSettingKey(const SettingKey<T, S> (&keys)[N], T& target, const std::string& key, const std::string& value) {
  const SettingKey<T, S>* k = FindSettingKey(keys, key);
  if (!k) return false;
  SettingValue v;
  if (ParseSettingValue(k->Form, value, v)) k->Apply(target, v);
  return true;
}

// Appends the key lines of every row the writer writes, in table order.
template <class T, class S, size_t N>
void AddSettingKeys(CSettingTextWriter& writer, const SettingKey<T, S> (&keys)[N], const S& source) {
  for (const SettingKey<T, S>& k : keys) {
    if (!k.Fetch || (k.When && !k.When(source))) continue;
    SettingValue v;
    k.Fetch(source, v);
    AddSettingLine(writer, k.Name, k.Form, v);
  }
}

namespace setting_key_detail {

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
  using Class = C;
  using Type = V;
};

// The object a path of member pointers leads to.
template <class Root>
Root& Follow(Root& root) {
  return root;
}
template <class Root, class M, class... Rest>
auto& Follow(Root& root, M m, Rest... rest) {
  return Follow(root.*m, rest...);
}

template <class V>
constexpr SettingForm FormOf() {
  if constexpr (std::is_same_v<V, bool>) return SettingForm::Flag;
  else if constexpr (std::is_same_v<V, int32_t>) return SettingForm::Int;
  else if constexpr (std::is_same_v<V, double>) return SettingForm::Real;
  else if constexpr (std::is_same_v<V, double[2]>) return SettingForm::Pair;
  else if constexpr (std::is_same_v<V, double[3]>) return SettingForm::Triple;
  else if constexpr (std::is_same_v<V, double[4]>) return SettingForm::Quad;
  else if constexpr (std::is_same_v<V, std::string>) return SettingForm::Text;
  else return SettingForm::IntList;
}

inline void Put(SettingValue& v, bool x) { v.Flag = x; }
inline void Put(SettingValue& v, int32_t x) { v.Int[0] = x; }
inline void Put(SettingValue& v, double x) { v.Real[0] = x; }
inline void Put(SettingValue& v, const std::string& x) { v.Text = x; }
inline void Put(SettingValue& v, const std::vector<int32_t>& x) { v.List = x; }
template <size_t N>
void Put(SettingValue& v, const double (&x)[N]) {
  for (size_t i = 0; i < N; ++i) v.Real[i] = x[i];
}

inline void Take(const SettingValue& v, bool& x) { x = v.Flag; }
inline void Take(const SettingValue& v, int32_t& x) { x = v.Int[0]; }
inline void Take(const SettingValue& v, double& x) { x = v.Real[0]; }
inline void Take(const SettingValue& v, std::string& x) { x = v.Text; }
inline void Take(const SettingValue& v, std::vector<int32_t>& x) { x = v.List; }
template <size_t N>
void Take(const SettingValue& v, double (&x)[N]) {
  for (size_t i = 0; i < N; ++i) x[i] = v.Real[i];
}

// What a setter of one argument is given: the value's part for its type.
inline bool Argument(const SettingValue& v, bool) { return v.Flag; }
inline int32_t Argument(const SettingValue& v, int32_t) { return v.Int[0]; }
inline double Argument(const SettingValue& v, double) { return v.Real[0]; }
inline const std::string& Argument(const SettingValue& v, const std::string&) { return v.Text; }
inline const double* Argument(const SettingValue& v, const double*) { return v.Real; }

template <class F>
struct SetterOf;
template <class C, class A>
struct SetterOf<void (C::*)(A)> {
  using Arg = std::remove_cv_t<std::remove_reference_t<A>>;
};

}  // namespace setting_key_detail

// Rows of the keys of a Root reached through Path (member pointers from
// Root; none for the Root itself).
template <class Root, auto... Path>
struct SettingKeysOf {
  using Key = SettingKey<Root>;

  // A data member read and written as it is.
  template <auto Member>
  static Key Field(const char* name,
                   SettingForm form = setting_key_detail::FormOf<
                       typename setting_key_detail::MemberOf<decltype(Member)>::Type>()) {
    return Key{name, form,
               [](Root& r, const SettingValue& v) { setting_key_detail::Take(v, setting_key_detail::Follow(r, Path..., Member)); },
               [](const Root& r, SettingValue& v) { setting_key_detail::Put(v, setting_key_detail::Follow(r, Path..., Member)); }};
  }

  // A key read through a setter of one argument (which keeps the field in
  // its bounds) and written from a data member or a getter.
  template <auto Setter, auto Getter>
  static Key Via(const char* name,
                 SettingForm form = setting_key_detail::FormOf<
                     std::conditional_t<std::is_same_v<typename setting_key_detail::SetterOf<decltype(Setter)>::Arg,
                                                       const double*>,
                                        double[3], typename setting_key_detail::SetterOf<decltype(Setter)>::Arg>>()) {
    return Key{name, form,
               [](Root& r, const SettingValue& v) {
                 using Arg = typename setting_key_detail::SetterOf<decltype(Setter)>::Arg;
                 (setting_key_detail::Follow(r, Path...).*Setter)(setting_key_detail::Argument(v, Arg()));
               },
               [](const Root& r, SettingValue& v) {
                 const auto& owner = setting_key_detail::Follow(r, Path...);
                 if constexpr (std::is_member_function_pointer_v<decltype(Getter)>)
                   setting_key_detail::Put(v, (owner.*Getter)());
                 else
                   setting_key_detail::Put(v, owner.*Getter);
               }};
  }
};
