// The span loops' table: one instance of the template per key, built by the
// compiler.
#include "memimg/triangle3d_loops.h"
#include "memimg/triangle3d_span.h"
#include <utility>

namespace {

template <int... Keys>
struct LoopTable {
    static constexpr Triangle3DLoopProc Procs[sizeof...(Keys)] = {&Triangle3DSpanLoop<Keys>::Run...};
};

template <int... Keys>
constexpr LoopTable<Keys...> MakeLoopTable(std::integer_sequence<int, Keys...>)
{
    return {};
}

using Loops = decltype(MakeLoopTable(std::make_integer_sequence<int, Triangle3DLoops>()));

}  // namespace

Triangle3DLoopProc Triangle3DLoop(int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= Triangle3DLoops) return nullptr;
    return Loops::Procs[keyIndex];
}
