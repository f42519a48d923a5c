// The one scaffold of every kernel family's key. A family declares its key
// record and, in KernelKeyLayout, the record's fields in order (most
// significant first), each with its radix and the text each value adds to a
// kernel's name; from that list alone come the packing of a key into one index
// and back, the count of indices, and the kernel's name.
#pragma once
#include <stddef.h>
#include <stdio.h>
#include <utility>

enum { KernelKeyMaxRadix = 5, KernelNameSize = 64 };

template <class Key>
struct KernelKeyField {
    int Key::*Member;
    int Radix;
    const char *Names[KernelKeyMaxRadix];  // what each value adds to the kernel's name
};

// Specialised by each family:
//   static constexpr const char *Prefix;                  the start of every name
//   static constexpr KernelKeyField<Key> Fields[] = {...}; most significant first
template <class Key>
struct KernelKeyLayout;

template <class Key>
constexpr size_t KernelKeyFieldCount = sizeof KernelKeyLayout<Key>::Fields / sizeof KernelKeyLayout<Key>::Fields[0];

// The number of indices: every combination of the fields' values.
template <class Key>
constexpr int KernelKeySpace()
{
    int n = 1;
    for (const KernelKeyField<Key> &f : KernelKeyLayout<Key>::Fields) n *= f.Radix;
    return n;
}

namespace kernel_key_detail {

// The product of the radices of the fields after field I: one step of field I.
template <class Key>
constexpr int StepOf(size_t field)
{
    int n = 1;
    for (size_t f = field + 1; f < KernelKeyFieldCount<Key>; f++) n *= KernelKeyLayout<Key>::Fields[f].Radix;
    return n;
}

// Unrolled by the compiler: the decision runs the packing once per draw.
template <class Key, size_t... I>
constexpr int Encode(const Key &k, std::index_sequence<I...>)
{
    constexpr auto &fields = KernelKeyLayout<Key>::Fields;
    int i = 0;
    ((i = i * fields[I].Radix + k.*fields[I].Member), ...);
    return i;
}

// The most significant field takes what is left, as the packing gave it.
template <class Key, size_t... I>
constexpr Key Decode(int i, std::index_sequence<I...>)
{
    constexpr auto &fields = KernelKeyLayout<Key>::Fields;
    Key k = {};
    ((k.*fields[I].Member = I == 0 ? i / StepOf<Key>(I) : i / StepOf<Key>(I) % fields[I].Radix), ...);
    return k;
}

}  // namespace kernel_key_detail

template <class Key>
constexpr int EncodeKernelKey(const Key &k)
{
    return kernel_key_detail::Encode(k, std::make_index_sequence<KernelKeyFieldCount<Key>>());
}

template <class Key>
constexpr Key DecodeKernelKey(int index)
{
    return kernel_key_detail::Decode<Key>(index, std::make_index_sequence<KernelKeyFieldCount<Key>>());
}

// The indices whose key has(key) takes (the family's kernels, or a part of them).
template <class Key, class Has>
constexpr int CountKernelKeys(Has has)
{
    int n = 0;
    for (int i = 0; i < KernelKeySpace<Key>(); i++)
        if (has(DecodeKernelKey<Key>(i))) n++;
    return n;
}

template <class Key>
constexpr bool KernelKeyNamesFit()
{
    for (const KernelKeyField<Key> &f : KernelKeyLayout<Key>::Fields)
        if (f.Radix < 1 || f.Radix > KernelKeyMaxRadix) return false;
    return true;
}

// A kernel's name, such as "blit.c32.alpha.mode1.bright.trans": the same text
// for the same kernel in every build; "" outside the key space.
template <class Key>
const char *KernelKeyName(int index)
{
    static_assert(KernelKeyNamesFit<Key>(), "one name per value");
    static char names[KernelKeySpace<Key>()][KernelNameSize];
    if (index < 0 || index >= KernelKeySpace<Key>()) return "";
    char *name = names[index];
    if (!name[0]) {
        const Key k = DecodeKernelKey<Key>(index);
        int n = snprintf(name, KernelNameSize, "%s", KernelKeyLayout<Key>::Prefix);
        for (const KernelKeyField<Key> &f : KernelKeyLayout<Key>::Fields)
            if (n < KernelNameSize) n += snprintf(name + n, (size_t)(KernelNameSize - n), "%s", f.Names[k.*f.Member]);
    }
    return name;
}
